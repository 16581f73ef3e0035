#pragma once

// The desktop form of MediaAsset: one media file found by the desktop scan, with its size and
// what the host's probe said about it. Immutable once made; made on the scan's worker or on the
// UI thread and then only read, so it may be shared as a pointer to const between threads.

#include "app/library/scan/probe_details.h"
#include "app/models/media_asset.h"

#include <QString>

#include <chrono>
#include <memory>

class DesktopAsset;
using DesktopAssetPtr = std::shared_ptr<const DesktopAsset>;

class DesktopAsset final : public MediaAsset {
public:
    // A found file and its probe details: id = the full path, title = the last path component,
    // kind = audio or video, width and height from the details (0 when absent), the duration
    // rounded to whole seconds (halves away from zero), created and modified = the modification
    // time in whole seconds, relativePath = the folder with a trailing "/", the MIME type by
    // extension.
    static DesktopAssetPtr fromDetails(const QString& path, qint64 size, qint64 modifiedMs,
                                       const ProbeDetails& details, bool audio);

    // The "duration" detail in milliseconds, unrounded; 0 when absent or not a number.
    std::chrono::milliseconds exactDuration() const;

    // The path, when a file is still there (checked on a worker).
    QCoro::Task<std::optional<QString>> file() const override;
    // The path, unchecked.
    std::optional<QString> knownPath() const override { return id; }
    // The file URI of the path (file:///...).
    QCoro::Task<std::optional<QString>> mediaUrl() const override;

    // The MIME type the desktop gives a file of this extension (lower case, no dot).
    static QString mimeTypeFor(const QString& extension, bool audio);
    // A detail as an integer: integers as they are, other numbers with any fraction dropped;
    // none when absent or not a number.
    static std::optional<qint64> integerDetail(const ProbeDetails& details, const QString& key);

    qint64 size = 0;
    ProbeDetails details;

    // Use fromDetails.
    DesktopAsset() = default;
};
