/*
 * Holds the band gains that the sliders edit and makes the texts for gains and frequencies.
 * Changes to the list emit changed(), on which the values, the count and the Reset state are read
 * again. The labels are static and do not depend on the list.
 */
#include "app/player/eq_gains.h"

#include "app/player/eq_filter.h"

#include <cmath>

EqGains::EqGains(QObject* parent) : QObject(parent), m_gains(kMaxBands, 0.0) {}

void EqGains::setGains(QList<double> gains) {
    // A shorter list stays short, so the index checks use its real size and not kMaxBands.
    if (gains.size() > kMaxBands) {
        gains.resize(kMaxBands);
    }
    m_gains = std::move(gains);
    Q_EMIT changed();
}

QVariantList EqGains::values() const {
    QVariantList list;
    list.reserve(m_gains.size());
    for (const double gain : m_gains) {
        list.append(gain);
    }
    return list;
}

double EqGains::gainAt(int index) const {
    return index >= 0 && index < m_gains.size() ? m_gains.at(index) : 0.0;
}

bool EqGains::resetEnabled(const QList<double>& gains) {
    for (const double gain : gains) {
        // NaN equals nothing and so enables Reset, while -0.0 equals 0 and does not.
        if (!(gain == 0)) {
            return true;
        }
    }
    return false;
}

void EqGains::setGain(int index, double value) {
    if (index < 0 || index >= m_gains.size()) {
        return;
    }
    m_gains[index] = value;
    Q_EMIT changed();
}

void EqGains::reset() {
    for (double& gain : m_gains) {
        gain = 0.0;
    }
    Q_EMIT changed();
}

QString EqGains::gainLabel(double gain) {
    // Infinity and NaN have no whole value to round to and show as 0. The sign follows the rounded
    // number: 0.4 gives "0 dB", not "+0 dB".
    const long whole = std::isfinite(gain) ? std::lround(gain) : 0;
    return (whole > 0 ? QStringLiteral("+") : QString()) + QString::number(whole) +
           QStringLiteral(" dB");
}

QString EqGains::frequencyLabel(int hertz) {
    if (hertz < 1000) {
        return QString::number(hertz) + QStringLiteral(" Hz");
    }
    const QString number =
        hertz % 1000 == 0 ? QString::number(hertz / 1000) : QString::number(hertz / 1000.0, 'f', 1);
    return number + QStringLiteral(" kHz");
}

QString EqGains::bandLabel(int index) {
    // Checked against the frequency table, since a static method has no gain list to ask.
    if (index < 0 || index >= static_cast<int>(eq_filter::kBandFrequencies.size())) {
        return QString();
    }
    return frequencyLabel(eq_filter::kBandFrequencies.at(static_cast<std::size_t>(index)));
}
