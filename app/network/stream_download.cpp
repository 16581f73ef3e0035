/*
 * Derives a file name for network media and passes checked download requests on. fileName() first
 * settles the extension, which also decides whether the address counts as media, and then cleans
 * the base name. start() checks the address, headers and name it is given, asks the phone's files
 * channel, and turns to StreamDownloads when no answer comes. The two don't call each other, so
 * start() relies on its own name check and not on fileName().
 */
#include "app/network/stream_download.h"

#include "app/network/stream_downloads.h"
#include "app/network/text_trim.h"

#include "app/library/library_logging.h"
#include "app/library/phone_channel.h"
#include "app/models/play_item.h"
#include "app/platform/phone_channel_names.h"

#include <QHash>

namespace {

bool isForbidden(QChar c) {
    switch (c.unicode()) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return c.unicode() < 32;
    }
}

// A CR or LF inside a request line or header would end it early and begin another; a NUL can cut
// the text short in C code.
bool hasLineBreakOrNul(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}

// Keys are lower case, so the type is lowered before the lookup. Each extension here is also in
// the video or audio set, so isVideoName() or isAudioName() recognises the resulting name.
const QHash<QString, QString>& mimeExtensions() {
    static const QHash<QString, QString> table{
        {QStringLiteral("video/mp4"), QStringLiteral("mp4")},
        {QStringLiteral("video/x-matroska"), QStringLiteral("mkv")},
        {QStringLiteral("video/webm"), QStringLiteral("webm")},
        {QStringLiteral("video/quicktime"), QStringLiteral("mov")},
        {QStringLiteral("video/x-msvideo"), QStringLiteral("avi")},
        {QStringLiteral("video/mpeg"), QStringLiteral("mpg")},
        {QStringLiteral("video/mp2t"), QStringLiteral("ts")},
        {QStringLiteral("audio/mpeg"), QStringLiteral("mp3")},
        {QStringLiteral("audio/mp4"), QStringLiteral("m4a")},
        {QStringLiteral("audio/flac"), QStringLiteral("flac")},
        {QStringLiteral("audio/x-flac"), QStringLiteral("flac")},
        {QStringLiteral("audio/ogg"), QStringLiteral("ogg")},
        {QStringLiteral("audio/wav"), QStringLiteral("wav")},
        {QStringLiteral("audio/x-wav"), QStringLiteral("wav")},
    };
    return table;
}

bool isMediaExtension(const std::optional<QString>& extension) {
    return extension && (StreamDownload::videoExtensions().contains(*extension) ||
                         StreamDownload::audioExtensions().contains(*extension));
}

bool isHttp(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

const QSet<QString>& StreamDownload::videoExtensions() {
    static const QSet<QString> extensions{
        QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("webm"),
        QStringLiteral("mov"), QStringLiteral("avi"), QStringLiteral("m4v"),
        QStringLiteral("ts"),  QStringLiteral("flv"), QStringLiteral("wmv"),
        QStringLiteral("3gp"), QStringLiteral("mpg"), QStringLiteral("mpeg")};
    return extensions;
}

const QSet<QString>& StreamDownload::audioExtensions() {
    static const QSet<QString> extensions{QStringLiteral("mp3"),  QStringLiteral("m4a"),
                                          QStringLiteral("flac"), QStringLiteral("ogg"),
                                          QStringLiteral("opus"), QStringLiteral("wav"),
                                          QStringLiteral("aac"),  QStringLiteral("wma")};
    return extensions;
}

std::optional<QString> StreamDownload::extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A missing dot gives -1 and a leading one 0, so one test covers both: "film", ".mp4" and
    // "film." have no extension, while "a.b.MKV" gives "mkv".
    if (dot <= 0 || dot == name.size() - 1) {
        return std::nullopt;
    }
    return name.mid(dot + 1).toLower();
}

bool StreamDownload::isVideoName(const QString& name) {
    const auto extension = extensionOf(name);
    return extension && videoExtensions().contains(*extension);
}

bool StreamDownload::isAudioName(const QString& name) {
    const auto extension = extensionOf(name);
    return extension && audioExtensions().contains(*extension);
}

std::optional<QString> StreamDownload::fileName(const QUrl& uri,
                                                const std::optional<QString>& title,
                                                const std::optional<QString>& mimeType) {
    if (!isHttp(uri)) {
        return std::nullopt;
    }
    const QString urlName = PlayItem::nameFromUrl(uri).value_or(QString());
    const std::optional<QString> urlExtension = extensionOf(urlName);

    std::optional<QString> extension;
    // The address wins over the MIME type: "a.mkv" served as video/mp4 stays mkv, while "play.php"
    // served as video/mp4 becomes mp4. With neither, there is no name at all.
    if (isMediaExtension(urlExtension)) {
        extension = urlExtension;
    } else if (mimeType) {
        const auto found = mimeExtensions().constFind(mimeType->toLower());
        if (found != mimeExtensions().constEnd()) {
            extension = *found;
        }
    }
    if (!extension) {
        return std::nullopt;
    }

    QString base = title && !trimText(*title).isEmpty() ? *title : urlName;
    // Only a media extension is cut, so the title "Film.avi" saved as mp4 becomes "Film.mp4", not
    // "Film.avi.mp4", and "Part 1.5" keeps its ".5".
    if (isMediaExtension(extensionOf(base))) {
        base.truncate(base.lastIndexOf(QLatin1Char('.')));
    }
    for (QChar& c : base) {
        if (isForbidden(c)) {
            c = QLatin1Char('_');
        }
    }
    // Trimmed after the replacement, so a tab at either end has already become "_" and stays.
    base = trimText(base);
    // A leading dot would hide the file on Unix-like systems, so ".clip" becomes "download" as
    // well.
    if (base.isEmpty() || base.startsWith(QLatin1Char('.'))) {
        base = QStringLiteral("download");
    }
    if (base.size() > kMaxBaseLength) {
        // Cutting between the halves of a surrogate pair would leave an unpaired half.
        const bool splitsPair =
            base[kMaxBaseLength - 1].isHighSurrogate() && base[kMaxBaseLength].isLowSurrogate();
        // Index 119 is the last unit normally kept; when a pair sits at 119 and 120, the cut falls
        // at 119 units. The dot and extension come on top of this limit.
        base.truncate(splitsPair ? kMaxBaseLength - 1 : kMaxBaseLength);
    }
    return base + QLatin1Char('.') + *extension;
}

bool StreamDownload::isDownloadableUrl(const QUrl& url) {
    if (!url.isValid() || !isHttp(url) || url.host().isEmpty()) {
        return false;
    }
    // Also the decoded form: the platform's downloader may decode before it builds a request.
    const QByteArray encoded = url.toEncoded();
    // "%0D%0A" passes the first test as plain text, but decodes to CR and LF and fails the second.
    return !hasLineBreakOrNul(QString::fromUtf8(encoded)) &&
           !hasLineBreakOrNul(QUrl::fromPercentEncoding(encoded));
}

// A ':' in a name would end it early, as the rest would read as the value. Empty values and an
// empty map pass.
bool StreamDownload::areSafeHeaders(const Headers& headers) {
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (trimText(it.key()).isEmpty() || it.key().contains(QLatin1Char(':')) ||
            hasLineBreakOrNul(it.key()) || hasLineBreakOrNul(it.value())) {
            return false;
        }
    }
    return true;
}

// Looser than the cleaning in fileName(): ':' or '?' pass. Only the whole names "." and ".." are
// refused, so "a..b.mp4" passes.
bool StreamDownload::isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127) {
            return false;
        }
    }
    return true;
}

// The parameters are taken by value because the coroutine still needs them after the co_await,
// when the caller's own objects may be gone.
QCoro::Task<bool> StreamDownload::start(QUrl url, QString name, Headers headers) {
    if (!isDownloadableUrl(url) || !areSafeHeaders(headers) || !isPlainFileName(name)) {
        qCWarning(lcLibrary) << "download refused: unsafe address, header or name";
        co_return false;
    }
    engine::EncodableMap headerMap;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        headerMap.insert(engine::EncodableValue(it.key()), engine::EncodableValue(it.value()));
    }
    const bool audio = isAudioName(name);
    const engine::EncodableMap arguments{
        {phone_channels::urlKey, QString::fromUtf8(url.toEncoded())},
        {phone_channels::nameKey, name},
        {phone_channels::headersKey, std::move(headerMap)},
        {phone_channels::audioKey, audio},
    };
    const auto answer = co_await PhoneChannel::call(phone_channels::files,
                                                    phone_channels::downloadMethod, arguments);
    // An answer settles the matter, even false or something other than a boolean, which counts as
    // false; a download the phone side turned down is not tried again here.
    if (answer) {
        co_return answer->asBool().value_or(false);
    }
    // Nobody answers the phone's files channel here: this desktop downloads itself.
    co_return StreamDownloads::instance().start(url, name, headers);
}
