#pragma once

// Naming and starting downloads of network media. The naming rules decide whether an address is
// a downloadable media file and build a safe file name with the right extension; they are pure
// and work the same on every platform (the network screens also use them to tell what is
// playable). Starting a download hands it to this desktop's download service (StreamDownloads).
// Static; start() on the UI thread, the rest on any.

#include <qcoro/qcorotask.h>

#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class StreamDownload {
public:
    using Headers = QMap<QString, QString>;

    // The longest base name kept, in UTF-16 code units.
    static constexpr qsizetype kMaxBaseLength = 120;

    // The lower-case extensions of downloadable media (distinct from the desktop scan's sets).
    static const QSet<QString>& videoExtensions();
    static const QSet<QString>& audioExtensions();

    // The lower-cased text after the last "." of the name, unless that "." is the first or the
    // last character; none otherwise.
    static std::optional<QString> extensionOf(const QString& name);
    static bool isVideoName(const QString& name);
    static bool isAudioName(const QString& name);

    // The file name to save an http(s) address under, or none when the address is not a
    // downloadable media file: the extension comes from the address's name when it is a media
    // extension, else from the MIME type; the base from the title when it is not blank, else
    // the address's name, without a media extension, with characters that file systems refuse
    // replaced by "_", at most 120 code units (never half a surrogate pair), "download" when
    // nothing usable remains.
    static std::optional<QString> fileName(const QUrl& uri,
                                           const std::optional<QString>& title = std::nullopt,
                                           const std::optional<QString>& mimeType = std::nullopt);

    // Hands the address to the download service under the name; true when the download started,
    // false on any failure. Refused (false, nothing sent) unless the address is http(s) with a
    // host and holds no CR, LF or NUL in any form, every header has a name without ':' and no
    // CR, LF or NUL in name or value, and the name is a plain file name (no path separator, not
    // "." or "..", no control character).
    static QCoro::Task<bool> start(QUrl url, QString name, Headers headers = {});

    // The checks of start(), one by one.
    static bool isDownloadableUrl(const QUrl& url);
    static bool areSafeHeaders(const Headers& headers);
    static bool isPlainFileName(const QString& name);
};
