/*
 * Converts a replay-gain text to a linear factor and multiplies it into the volume held here,
 * limiting both the parts and the product.
 */
#include "app/music/music_level.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

double MusicLevel::replayGainFactor(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"([-+]?\d+(?:\.\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) {
        return 1.0;
    }
    const QString digits = match.captured();
    bool ok = false;
    double gain = digits.toDouble(&ok);
    if (!ok || !std::isfinite(gain)) {
        // Only a number too long for a double gets here; its sign says which end it clamps to.
        gain = digits.startsWith(u'-') ? -24.0 : 6.0;
    }
    // Dividing by 20 makes this an amplitude factor: -6 gives about 0.501, while 12 is first cut
    // to 6 and gives about 1.995.
    return std::pow(10.0, std::clamp(gain, -24.0, 6.0) / 20.0);
}

void MusicLevel::setVolume(double percent) {
    m_volume = std::clamp(percent, 100.0, 200.0);
}

void MusicLevel::reset() {
    m_volume = 100.0;
    m_gainFactor = 1.0;
}

double MusicLevel::level(bool replayGain, double sleepFactor) const {
    const double gain = replayGain ? m_gainFactor : 1.0;
    // With volume 200, factor 1.5 and no sleep fade, 300 is cut to 200.
    return std::clamp(m_volume * gain * sleepFactor, 0.0, 200.0);
}
