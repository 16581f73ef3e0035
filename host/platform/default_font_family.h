#pragma once

#include <QObject>

class QFont;
class QWindow;

// The application font names a generic family ("Sans Serif"), which the desktop's font
// configuration maps to a face. Qt loads a font engine for the generic name and another for the
// face it falls back to, at every size and weight, on the UI thread and again on the render
// thread. Naming the face itself draws the same letters with half the engines. A font set so
// no longer follows the desktop's by itself, so a theme change on the window pins the
// desktop's new font the same way.
class DefaultFontFamily final : public QObject {
    Q_OBJECT
public:
    explicit DefaultFontFamily(QWindow& window);

    // Names the face the application font resolves to as its family (on the UI thread, before
    // the first texts are made). Waits for the font database when another thread still reads it,
    // and for the web font copies to leave fontconfig's list (desktop_font_copies).
    void pin();

    // `font` with the face it resolves to as its family.
    static QFont resolved(const QFont& font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const QFont& font);
};
