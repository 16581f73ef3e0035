#pragma once

// The gains an EqBands control edits: the caller's list of band gains in dB (one per band of
// eq_filter::kBandFrequencies, at most five), which the control writes into in place, and the
// rules of its labels and of its Reset. The caller owns the object and applies the gains when
// the control reports the end of a change. UI thread.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class EqGains : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList values READ values NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool resetEnabled READ resetEnabled NOTIFY changed)

public:
    static constexpr int kMaxBands = 5;
    static constexpr double kMinGain = -12;
    static constexpr double kMaxGain = 12;

    // Five gains of 0.
    explicit EqGains(QObject* parent = nullptr);

    const QList<double>& gains() const { return m_gains; }
    // Replaces the list (the first five values are kept).
    void setGains(QList<double> gains);

    QVariantList values() const;
    int count() const { return static_cast<int>(m_gains.size()); }
    Q_INVOKABLE double gainAt(int index) const;
    // Enabled while a gain differs from 0 (a gain that is not a number counts as differing).
    bool resetEnabled() const { return resetEnabled(m_gains); }
    static bool resetEnabled(const QList<double>& gains);

    // A band's slider moved: stores the value at the index (an index outside the list changes
    // nothing).
    Q_INVOKABLE void setGain(int index, double value);
    // Every gain to 0.0, in place.
    Q_INVOKABLE void reset();

    // The gain rounded to whole dB (halves away from zero), "+" before a boost: "+3 dB", "0 dB",
    // "-5 dB".
    Q_INVOKABLE static QString gainLabel(double gain);
    // Below 1000 Hz the number and " Hz"; above in kHz, one decimal unless whole: "910 Hz",
    // "3.6 kHz", "14 kHz".
    Q_INVOKABLE static QString frequencyLabel(int hertz);
    // The label of the band at the index.
    Q_INVOKABLE static QString bandLabel(int index);

Q_SIGNALS:
    void changed();

private:
    QList<double> m_gains;
};
