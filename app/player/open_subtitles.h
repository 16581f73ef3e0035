#pragma once

// The client of version 1 of the OpenSubtitles REST API with the user's own API key: search,
// download, the key (kept in the desktop's credential store, never in the clear) and the search
// language (a preference). Static; UI thread (every task runs on its event loop).
//
// Every failure of a request or a download reaches the caller as a SubtitleException; the one
// other failure is a search answer whose values have the wrong kind (SubtitleParseError).
// Downloads are fetched only over https (http only while the service's address itself is http,
// as a test server's is) and go to the user's own cache folder, never to a shared one.

#include "app/player/subtitle_result.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>

class CredentialStore;

// A search answer with values of the wrong kind.
class SubtitleParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One search language: its code and the name shown for it.
struct SubtitleLanguage {
    QString code;
    QString name;
};

// The time limit of each step and the size caps.
struct OpenSubtitlesLimits {
    // API requests: connecting and sending, the response head, the whole body.
    std::chrono::milliseconds open{15000};
    std::chrono::milliseconds head{15000};
    std::chrono::milliseconds body{15000};
    // Fetching a downloaded file: connecting and sending, the head, the whole file.
    std::chrono::milliseconds downloadOpen{15000};
    std::chrono::milliseconds downloadHead{15000};
    std::chrono::milliseconds downloadWrite{60000};
    // An answer or a file over its cap fails as a network failure, leaving no file.
    qint64 maxAnswer = 4 * 1024 * 1024;
    qint64 maxDownload = 10 * 1024 * 1024;
};

class OpenSubtitles {
public:
    // The search languages, in the order the sheet offers them.
    static const QList<SubtitleLanguage>& languages();

    // The stored key, trimmed, or none when there is none or only white space. A key that an
    // older version kept in the preferences is moved into the credential store; it leaves the
    // preferences only once the store confirmed the write, and is the answer until then; once
    // the store holds a key, a copy left in the preferences is removed with no trace in their
    // files.
    static QCoro::Task<std::optional<QString>> apiKey();
    // Stores the trimmed key, or removes the stored one when the trimmed key is empty, and drops
    // a key left in the preferences. False when the store refused (nothing changed then).
    static QCoro::Task<bool> setApiKey(QString key);

    // The stored language code when it is one of languages(), else "en".
    static QString language();
    static void setLanguage(const QString& code);

    // A search query from a title: its file name without extension, dots and underscores as
    // spaces, without bracketed parts and without everything from the first release tag on.
    static QString cleanQuery(const QString& title);

    // The hits for the query in the language, most downloaded first.
    static QCoro::Task<QList<SubtitleResult>> search(QString query, QString language);
    // The hits of a search answer; empty when it is not a JSON object with a "data" list. Throws
    // SubtitleParseError when a hit's values have the wrong kind.
    static QList<SubtitleResult> parseSearch(const QString& body);
    // Downloads the hit's file into the subtitles folder; gives its path.
    static QCoro::Task<QString> download(SubtitleResult result);
    // One API request ("GET" or "POST") with the key and the JSON body when given; gives the
    // answer's body decoded as UTF-8. Sends nothing without a key.
    static QCoro::Task<QString> request(QByteArray method, QUrl address,
                                        std::optional<QJsonObject> json = std::nullopt);

    // The service's address (a preference, the public service by default).
    static QUrl baseAddress();
    // Whether a link of an answer may be fetched: https, or http while the service's address is
    // http. Other schemes (file:, data:, qrc:...) would read local files or resources.
    static bool fetchAllowed(const QUrl& link);
    // The name a download is saved under (without the folder): the file id, "-" and the
    // answer's file name reduced to its last path segment, with ".srt" added when it has no
    // extension; "subtitle-" + id + ".srt" after the dash when the answer names none.
    static QString downloadName(qint64 fileId, const QJsonValue& fileName);
    // The folder downloads go to: "subtitles" in the user's cache folder.
    static QString subtitlesFolder();

    // ---- test seams ----
    // The credential store used instead of the desktop's (null restores it).
    static void setCredentialStoreForTesting(CredentialStore* store);
    // Limits used instead of the defaults (none restores them).
    static void setLimitsForTesting(std::optional<OpenSubtitlesLimits> limits);
    // The folder used instead of the cache folder (empty restores it).
    static void setSubtitlesFolderForTesting(const QString& folder);
};
