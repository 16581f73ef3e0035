#include "app/platform/decoder_threads.h"

#include "app/platform/mpv_names.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace decoder_threads {

namespace {

// Codecs that decode at about H.264's cost per pixel or less; every other one counts double.
bool isLight(const QString& codec) {
    for (const char* light : {"h264", "mpeg1video", "mpeg2video", "mpeg4", "msmpeg4v3", "h263",
                              "vp8", "mjpeg", "theora"}) {
        if (codec == QLatin1String(light)) {
            return true;
        }
    }
    return false;
}

} // namespace

int automatic(int processors) {
    return std::clamp(processors + 1, 1, 16);
}

int forTracks(const QVariant& trackList, int processors) {
    namespace k = mpv_names::key;
    const int most = automatic(processors);
    double needed = 0;
    bool anyVideo = false;
    for (const QVariant& entry : trackList.toList()) {
        const QVariantMap track = entry.toMap();
        // Cover pictures and still images decode once; they never need threads.
        if (track.value(QLatin1String(k::type)).toString() != QLatin1String(k::typeVideo) ||
            track.value(QLatin1String(k::albumart)).toBool() ||
            track.value(QLatin1String(k::image)).toBool()) {
            continue;
        }
        const double width = track.value(QLatin1String(k::demuxWidth)).toDouble();
        const double height = track.value(QLatin1String(k::demuxHeight)).toDouble();
        if (!(width > 0) || !(height > 0)) {
            return 0;
        }
        double rate = track.value(QLatin1String(k::demuxFps)).toDouble();
        if (!(rate > 0) || !std::isfinite(rate)) {
            rate = kUnknownFrameRate;
        }
        const double weight = isLight(track.value(QLatin1String(k::codec)).toString()) ? 1 : 2;
        needed = std::max(needed, width * height * rate * weight / kPixelsPerSecondPerThread);
        anyVideo = true;
    }
    if (!anyVideo) {
        return 0;
    }
    // Rounded up (with a little slack for a rate like 29.97 against 30) and kept in range.
    const double wanted = std::ceil(needed - 0.01);
    return std::clamp(static_cast<int>(std::min(wanted, 64.0)), std::min(kMinimum, most), most);
}

} // namespace decoder_threads
