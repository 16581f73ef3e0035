#include "app/player/eq_filter.h"

#include "app/platform/abstract_media_player.h"
#include "app/platform/audio_filter_check.h"
#include "app/platform/mpv_backend.h"
#include "app/platform/mpv_names.h"
#include "app/player/player_log.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace eq_filter {

QString customEqFilter(const QList<double>& gains) {
    QStringList parts;
    double largest = 0;
    const qsizetype bands = std::min<qsizetype>(gains.size(), kBandFrequencies.size());
    for (qsizetype i = 0; i < bands; ++i) {
        const double gain = gains.at(i);
        if (!std::isfinite(gain) || std::abs(gain) < kMinimumGain) {
            continue;
        }
        largest = std::max(largest, gain);
        parts.append(QStringLiteral("equalizer=f=%1:t=o:w=1.4:g=%2")
                         .arg(kBandFrequencies.at(static_cast<std::size_t>(i)))
                         .arg(QString::number(gain, 'f', 1)));
    }
    if (parts.isEmpty()) {
        return QString();
    }
    if (largest > 0) {
        parts.prepend(QStringLiteral("volume=%1dB").arg(QString::number(-largest / 2, 'f', 1)));
    }
    return QStringLiteral("lavfi=[") + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QCoro::Task<bool> applyFilter(AbstractMediaPlayer& player, QString text) {
    MpvBackend* mpv = player.mpv();
    if (mpv == nullptr) {
        co_return false;
    }
    try {
        if (text.isEmpty()) {
            co_await mpv->setPropertyText(QString::fromLatin1(mpv_names::property::af), QString());
            co_return true;
        }
        // "af set" refuses a graph it cannot build only while a file is open; checked here, a
        // refused text never reaches a player between two files.
        if (!audio_filter_check::accepts(text)) {
            co_return false;
        }
        // Not the "af" property: libmpv 0.35 takes a graph it cannot build there, keeps the
        // refused text and reads it back, and the broken chain then fails the next item that
        // has only sound. The command fails instead and puts the earlier chain back.
        const QStringList args{QString::fromLatin1(mpv_names::command::af),
                               QString::fromLatin1(mpv_names::command::set), text};
        co_await mpv->command(args);
        // libmpv reads the chain back in its own normalised form, never the text given: only
        // whether a chain stands is compared.
        const QString chain =
            co_await mpv->propertyText(QString::fromLatin1(mpv_names::property::af));
        co_return !chain.trimmed().isEmpty();
    } catch (const std::exception& error) {
        qCDebug(lcPlayerScreen) << "audio filter not applied:" << error.what();
        co_return false;
    }
}

} // namespace eq_filter
