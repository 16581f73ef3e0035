#pragma once

// The lyrics of songs: the saved copy under "lyrics" in the application's data folder, lyrics
// files beside the song (.lrc, .txt), the per-song timing offsets ("lyrics_offsets_v1") and the
// LRCLIB web service (its address the preference "lyrics_address", https://lrclib.net by
// default). File reads and writes run on a worker thread; everything else and every result on
// the UI thread. Static.

#include "app/music/lyrics.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// The named arguments of LyricsService::fetchOnline.
struct LyricsQuery {
    QString title;
    std::optional<QString> artist = std::nullopt;
    std::optional<QString> album = std::nullopt;
    // The song's length as the player reports it; zero while it reports none.
    std::chrono::microseconds duration{0};
    // Each wait of a request (connecting, the answer's head, the whole body).
    std::chrono::milliseconds stepLimit{12000};
};

class LyricsService {
public:
    LyricsService() = delete;

    // Lyrics files and saved copies larger than this hold no lyrics.
    static constexpr qint64 kMostFileBytes = 1024 * 1024;
    // An answer of the web service larger than this fails ("response too large").
    static constexpr qint64 kMostAnswerBytes = 2 * 1024 * 1024;
    // Characters of the song's id kept readable in the saved copy's name.
    static constexpr int kNameTail = 64;

    // The saved copy, else <file without extension>.lrc, else .txt; none when no source holds
    // lyrics. Never fails.
    static QCoro::Task<std::optional<Lyrics>> local(QString id, std::optional<QString> file);
    // Writes the text as the song's saved copy (atomically), or deletes the copy when the text is
    // blank. Throws std::runtime_error when the file system refuses.
    static QCoro::Task<void> save(QString id, QString text);
    // Deletes the saved copies of the songs; failures are logged and skipped.
    static QCoro::Task<void> forget(QSet<QString> ids);
    // The song's timing offset (positive shows lyrics sooner); zero when none.
    static QCoro::Task<std::chrono::microseconds> offsetOf(QString id);
    // Stores the offset in whole milliseconds (zero removes it). Throws PreferenceWriteError.
    static QCoro::Task<void> setOffset(QString id, std::chrono::microseconds offset);
    // Looks the song up online: the exact match when artist, album and duration are known, else
    // the search. None when nothing fits; throws std::runtime_error on a time-out, a network
    // failure, a status other than 200 and 404 ("LRCLIB 500"), a body over kMostAnswerBytes,
    // malformed UTF-8 or JSON.
    static QCoro::Task<std::optional<Lyrics>> fetchOnline(LyricsQuery query);
    // The best of search results for the duration: nearest duration (within 12 s), plain lyrics
    // counting 6 s worse; the first among equals.
    static std::optional<Lyrics> pickBest(const QJsonArray& results,
                                          std::chrono::microseconds duration);

    // The saved copy's path: the folder, the last kNameTail characters of the id with every
    // character but [A-Za-z0-9_-] made "_", "-", the SHA-1 of the id in hex, ".lrc". Distinct ids
    // never share a name, and the name stays short.
    static QString savedPath(const QString& id);
    static QString savedFolder();
    // Puts the saved copies in another folder (tests); an empty text restores the default.
    static void setSavedFolderForTesting(QString folder);
    // The path of the song file with its extension (only) replaced.
    static QString sibling(const QString& file, const QString& extension);
    // Strict UTF-8, else Latin-1.
    static QString decode(const QByteArray& bytes);
    // A record of the web service as lyrics: none when instrumental, the synced lyrics when they
    // parse, else the plain lyrics.
    static std::optional<Lyrics> fromJson(const QJsonObject& record);
    // The web service's address.
    static QUrl baseAddress();
};
