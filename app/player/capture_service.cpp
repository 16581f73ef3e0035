/*
 * Names and produces two kinds of file. A screenshot goes from mpv's raw answer through imageOf to
 * a QImage, then to a pool thread that encodes it and passes the bytes to NewFileWriter. A clip is
 * a single call on the host's channel, with its progress arriving separately under a job number.
 * Missing pieces and caught errors end as a null image or no path, so callers test the result.
 */
#include "app/player/capture_service.h"

#include "app/library/scan/desktop_media.h"
#include "app/platform/abstract_media_player.h"
#include "app/platform/mpv_backend.h"
#include "app/platform/new_file_writer.h"
#include "app/player/player_log.h"
#include "engine/desktop_channel_names.h"
#include "engine/method_channel.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <string>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace {

// Pads on the left and never cuts: 5 gives "05", and 100 hours stay "100".
QString twoDigits(qint64 value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// The decoded picture at its own size, without the subtitles drawn over it. Built outside the
// coroutine (GCC 12 miscompiles some brace lists inside one).
QStringList screenshotCommand() {
    return {QStringLiteral("screenshot-raw"), QStringLiteral("video")};
}

// The host's "trimVideo" arguments; built outside the coroutine, as above.
engine::EncodableMap clipArguments(const QString& file, std::chrono::milliseconds a,
                                   std::chrono::milliseconds b, const QString& name,
                                   const QString& folder, qint64 job) {
    namespace dc = engine::desktop_channel;
    engine::EncodableMap arguments;
    arguments.insert(engine::EncodableValue(dc::kPath), engine::EncodableValue(file));
    arguments.insert(engine::EncodableValue(dc::kStartMs),
                     engine::EncodableValue::integer(a.count()));
    arguments.insert(engine::EncodableValue(dc::kEndMs),
                     engine::EncodableValue::integer(b.count()));
    arguments.insert(engine::EncodableValue(dc::kName), engine::EncodableValue(name));
    arguments.insert(engine::EncodableValue(dc::kFolder), engine::EncodableValue(folder));
    arguments.insert(engine::EncodableValue(dc::kJob), engine::EncodableValue::integer(job));
    return arguments;
}

// While it lives, the host's progress of the clip job goes to the listener as a share.
class ClipProgressListener {
public:
    ClipProgressListener(qint64 job, CaptureService::ClipProgress progress) : m_job(job) {
        if (progress) {
            DesktopMedia::setClipProgress(m_job, [progress](qint64 done, qint64 total) {
                // Without a positive total there is no share to tell, and the division is skipped.
                // 30 of 120 gives 0.25; a count beyond the total is held at 1.
                if (total > 0) {
                    progress(std::clamp(double(done) / double(total), 0.0, 1.0));
                }
            });
        }
    }
    // Runs on each way out of saveClip, a caught error included, so the listener does not outlast
    // its job.
    ~ClipProgressListener() { DesktopMedia::setClipProgress(m_job, {}); }
    // A copy's destructor would remove the listener while the original still needs it.
    ClipProgressListener(const ClipProgressListener&) = delete;
    ClipProgressListener& operator=(const ClipProgressListener&) = delete;

private:
    qint64 m_job;
};

// Encodes and writes on a pool thread.
std::optional<QString> writeJpeg(const QImage& image, const QString& folder, const QString& base) {
    // The JPEG is completed in memory first, so a failed encoding leaves no file behind.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", CaptureService::kJpegQuality)) {
        return std::nullopt;
    }
    return NewFileWriter::write(folder, base, QStringLiteral(".jpg"), bytes);
}

} // namespace

// "shows/Trip: day 1.mkv" at 3725000 ms becomes "Trip_ day 1 01-02-05": the last segment, the
// extension cut, the colon replaced, then 3725 seconds split into 1 hour, 2 minutes and 5 seconds.
QString CaptureService::stamp(const QString& title, std::chrono::milliseconds position) {
    QString base = title.section(QLatin1Char('/'), -1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start begins the name rather than an extension, so ".clip" stays whole.
    if (dot > 0) {
        base.truncate(dot);
    }
    for (QChar& c : base) {
        if (QStringView(u"\\/:*?\"<>|").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    // Trimmed after the extension is cut, which also removes a space that stood before the dot.
    base = base.trimmed();
    if (base.isEmpty()) {
        base = QStringLiteral("video");
    }
    // Fractions of a second are dropped, and a negative position counts as 0.
    const qint64 seconds = std::max<qint64>(0, position.count() / 1000);
    return QStringLiteral("%1 %2-%3-%4")
        .arg(base, twoDigits(seconds / 3600), twoDigits(seconds / 60 % 60),
             twoDigits(seconds % 60));
}

QCoro::Task<std::optional<QString>>
CaptureService::saveClip(QString file, std::chrono::milliseconds a, std::chrono::milliseconds b,
                         QString title, QString folder, ClipProgress progress) {
    engine::BinaryMessenger* messenger = DesktopMedia::messenger();
    if (messenger == nullptr || folder.isEmpty()) {
        co_return std::nullopt;
    }
    // Counts on across calls, so two clips being cut at once have different job numbers and their
    // progress does not mix.
    static qint64 lastJob = 0;
    const qint64 job = ++lastJob;
    // Registered before the request goes out, so early progress is not missed, and kept as a named
    // local so that it lives through the wait.
    const ClipProgressListener listening(job, std::move(progress));
    const engine::EncodableMap arguments = clipArguments(file, a, b, stamp(title, a), folder, job);
    try {
        const engine::MethodChannel channel(*messenger, engine::desktop_channel::kChannel);
        const engine::EncodableValue answer =
            co_await channel.invoke(engine::desktop_channel::kTrimVideo, arguments);
        // An answer that is not a string falls through to the empty result without a log line.
        if (const QString* path = answer.asString()) {
            const QString saved = *path;
            co_return saved;
        }
    } catch (const std::exception& error) {
        qCWarning(lcPlayerScreen) << "the clip could not be cut:" << error.what();
    }
    co_return std::nullopt;
}

QImage CaptureService::imageOf(const QVariant& screenshot) {
    // Missing entries turn into 0 or empty values here, so the single check further down also
    // catches incomplete answers.
    const QVariantMap map = screenshot.toMap();
    const int width = map.value(QStringLiteral("w")).toInt();
    const int height = map.value(QStringLiteral("h")).toInt();
    const int stride = map.value(QStringLiteral("stride")).toInt();
    const QString format = map.value(QStringLiteral("format")).toString();
    const QByteArray data = map.value(QStringLiteral("data")).toByteArray();
    QImage::Format imageFormat = QImage::Format_Invalid;
    // The names give the byte order in memory. Qt's RGB32 and ARGB32 are 32-bit values whose blue
    // byte comes first on little-endian machines; the 8888 formats are defined by byte order
    // itself. The variants ending in 0 ignore the fourth byte.
    if (format == u"bgr0") {
        imageFormat = QImage::Format_RGB32;
    } else if (format == u"bgra") {
        imageFormat = QImage::Format_ARGB32;
    } else if (format == u"rgb0") {
        imageFormat = QImage::Format_RGBX8888;
    } else if (format == u"rgba") {
        imageFormat = QImage::Format_RGBA8888;
    }
    // Rows may be padded, so the stride can exceed width * 4 but not fall below it. A 1920 x 1080
    // picture needs a stride of at least 7680 and then 8294400 bytes; a shorter buffer would be
    // read past its end. The cast makes the product in qsizetype instead of int.
    if (imageFormat == QImage::Format_Invalid || width <= 0 || height <= 0 || stride < width * 4 ||
        data.size() < qsizetype(stride) * height) {
        return {};
    }
    // A copy: the image must not point into the answer's bytes.
    return QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride,
                  imageFormat)
        .copy();
}

QCoro::Task<QImage> CaptureService::currentPicture(AbstractMediaPlayer& player) {
    // Right after a seek libmpv may not have decoded the new frame yet and refuses the command:
    // a few short retries take the picture once it is there.
    constexpr int kTries = 5;
    constexpr std::chrono::milliseconds kRetryAfter{100};
    const QPointer<AbstractMediaPlayer> alive(&player);
    for (int attempt = 1;; ++attempt) {
        // Looked up again on each try, since the player may have gone during the command or the
        // pause.
        MpvBackend* mpv = alive ? alive->mpv() : nullptr;
        if (mpv == nullptr) {
            co_return QImage();
        }
        // C++ allows no co_await inside a catch block, so the message is carried out of it and the
        // pause follows below.
        std::string failure;
        try {
            const QVariant answer = co_await mpv->command(screenshotCommand());
            co_return imageOf(answer);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // Five tries have four pauses between them, so a picture that never comes costs about 400
        // ms plus the commands' own time.
        if (attempt == kTries) {
            qCWarning(lcPlayerScreen) << "the player gave no picture:" << failure.c_str();
            co_return QImage();
        }
        co_await QCoro::sleepFor(kRetryAfter);
    }
}

QCoro::Task<std::optional<QString>> CaptureService::saveScreenshot(AbstractMediaPlayer& player,
                                                                   QString title, QString folder) {
    // Read before the first wait, so the name carries the moment of the request even when retries
    // delay the picture. The player is not touched after currentPicture returns.
    const std::chrono::milliseconds position = player.state().position;
    const QImage picture = co_await currentPicture(player);
    if (picture.isNull() || folder.isEmpty()) {
        co_return std::nullopt;
    }
    const QString base = stamp(title, position);
    // Named locals: GCC 12 destroys a lambda temporary that lives across a co_await twice.
    QFuture<std::optional<QString>> writing = QtConcurrent::run(&writeJpeg, picture, folder, base);
    const std::optional<QString> path = co_await writing;
    if (!path) {
        qCWarning(lcPlayerScreen) << "the screenshot could not be written";
    }
    co_return path;
}
