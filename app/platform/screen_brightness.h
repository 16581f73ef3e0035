#pragma once

// The application's screen brightness on the desktop, where no program may set the display's
// own: a value from 0 to 1 (1, the normal picture, at start) that the player screen draws as a
// black layer over its picture, capped so that 0 still shows the picture. One instance for the
// application. UI thread.

#include <QObject>

class ScreenBrightness : public QObject {
    Q_OBJECT

public:
    // The darkest the layer gets (at brightness 0).
    static constexpr double kMaxDim = 0.85;

    explicit ScreenBrightness(QObject* parent = nullptr);

    static ScreenBrightness& instance();

    double value() const { return m_value; }
    // Limited to 0..1.
    void setValue(double value);
    // Back to the normal picture.
    void reset() { setValue(1.0); }
    // The opacity of the black layer for a brightness.
    static double dimFor(double brightness);

Q_SIGNALS:
    void changed(double value);

private:
    double m_value = 1.0;
};
