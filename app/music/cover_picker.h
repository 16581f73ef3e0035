#pragma once

// The tag editors' cover: a picture file the user picks, made into cover bytes. A JPEG or PNG of
// at most 1.5 MiB is used byte for byte once its header reads as a picture; any other picture the
// image decoder reads is decoded, fitted to 1000 pixels on its longer side and made a PNG. The
// file's size is checked before it is read (at most 32 MiB), a picture that would decode to more
// than 128 MiB is refused from its header, and reading and decoding run on a worker.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

class CoverPicker {
public:
    // Used byte for byte up to this size when JPEG or PNG.
    static constexpr qint64 kPassThroughBytes = 0x180000;
    // No larger file is read.
    static constexpr qint64 kMostFileBytes = 32 * 1024 * 1024;
    // No picture whose decoded pixels would take more is decoded.
    static constexpr qint64 kMostDecodedBytes = 128 * 1024 * 1024;
    static constexpr int kLongestSide = 1000;

    // A file that is no usable picture.
    class Unusable : public std::runtime_error {
    public:
        Unusable() : std::runtime_error("not a picture") {}
    };

    // Lets the user pick a file (DesktopMedia::pickFile) and makes the cover of it on a worker:
    // none when nothing was picked; throws Unusable when the file is not a usable picture.
    static QCoro::Task<std::optional<QByteArray>> pick();

    // The cover bytes of the file, or none when it is no usable picture. Any thread.
    static std::optional<QByteArray> fromFile(const QString& path);
    // The same for bytes already read. Any thread.
    static std::optional<QByteArray> fromBytes(const QByteArray& bytes);
};
