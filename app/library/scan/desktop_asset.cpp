/*
 * Turns a scanned path, its file status and the probe's loosely typed details into an asset with
 * checked numbers. Numeric details pass through one reader that yields a value or nothing, and the
 * callers put 0 in place of nothing. The untouched details stay in the asset, so the exact
 * duration can be read from them later although the asset's own duration is rounded.
 */
#include "app/library/scan/desktop_asset.h"

#include "engine/desktop_channel_names.h"

#include <qcoro/qcorofuture.h>

#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

std::optional<qint64> DesktopAsset::integerDetail(const ProbeDetails& details, const QString& key) {
    const auto it = details.constFind(key);
    if (it == details.cend()) {
        return std::nullopt;
    }
    switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return it->toLongLong();
    case QMetaType::ULongLong:
        // A value above 9,223,372,036,854,775,807 is capped there instead of turning negative in
        // the conversion.
        return qint64(std::min(it->toULongLong(), quint64(std::numeric_limits<qint64>::max())));
    case QMetaType::Double: {
        const double value = it->toDouble();
        // Converting a double outside the target range is undefined, so the bounds stop just short
        // of the qint64 limits, about 9.22e18. NaN and the infinities are refused by the first
        // test.
        if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18) {
            return std::nullopt;
        }
        return qint64(value); // the fraction dropped
    }
    default:
        return std::nullopt;
    }
}

QString DesktopAsset::mimeTypeFor(const QString& extension, bool audio) {
    static const QHash<QString, QString> known{
        {QStringLiteral("mkv"), QStringLiteral("video/x-matroska")},
        {QStringLiteral("avi"), QStringLiteral("video/x-msvideo")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("wmv"), QStringLiteral("video/x-ms-wmv")},
        {QStringLiteral("ts"), QStringLiteral("video/mp2t")},
        {QStringLiteral("m4v"), QStringLiteral("video/mp4")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("wma"), QStringLiteral("audio/x-ms-wma")},
    };
    // A table hit ignores the audio flag: "ts" gives "video/mp2t" in either case. The flag only
    // picks the prefix for other extensions, so "flac" with audio set gives "audio/flac".
    const auto it = known.constFind(extension);
    if (it != known.cend()) {
        return *it;
    }
    return (audio ? QStringLiteral("audio/") : QStringLiteral("video/")) + extension;
}

DesktopAssetPtr DesktopAsset::fromDetails(const QString& path, qint64 size, qint64 modifiedMs,
                                          const ProbeDetails& details, bool audio) {
    auto asset = std::make_shared<DesktopAsset>();
    asset->id = path;
    // Without a slash the index is -1, so the name below starts at 0 and is the whole path.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    asset->title = name;
    asset->kind = audio ? MediaKind::Audio : MediaKind::Video;
    // Clamped while still 64 bits wide: a negative width becomes 0 and a huge one 1,073,741,824,
    // where a plain narrowing to int could give an unrelated number.
    asset->width = int(std::clamp<qint64>(
        integerDetail(details, engine::desktop_channel::kFrameWidth).value_or(0), 0, 1 << 30));
    asset->height = int(std::clamp<qint64>(
        integerDetail(details, engine::desktop_channel::kFrameHeight).value_or(0), 0, 1 << 30));
    asset->durationSeconds =
        roundedSeconds(integerDetail(details, engine::desktop_channel::kDuration).value_or(0));
    const qint64 seconds = modifiedMs / 1000; // truncated
    asset->createdSeconds = seconds;
    asset->modifiedSeconds = seconds;
    if (slash >= 0) {
        // "/" itself already ends in the separator.
        asset->relativePath = slash == 0 ? QStringLiteral("/") : path.left(slash + 1);
    }
    // "Clip.MKV" gives "mkv". A name without a dot gives an empty extension, and its MIME type is
    // then just "video/" or "audio/".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    asset->mimeType = mimeTypeFor(extension, audio);
    asset->size = size;
    asset->details = details;
    return asset;
}

std::chrono::milliseconds DesktopAsset::exactDuration() const {
    return std::chrono::milliseconds(
        integerDetail(details, engine::desktop_channel::kDuration).value_or(0));
}

QCoro::Task<std::optional<QString>> DesktopAsset::file() const {
    // Copied into the coroutine's frame, so neither the worker nor the code after the wait reads
    // the asset's members.
    QString path = id;
    // The future is a local: GCC 12 destroys a capturing lambda written inside a co_await
    // expression twice.
    QFuture<bool> exists = QtConcurrent::run([path] { return QFileInfo(path).isFile(); });
    if (!co_await exists) {
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<std::optional<QString>> DesktopAsset::mediaUrl() const {
    co_return QUrl::fromLocalFile(id).toString(QUrl::FullyEncoded);
}
