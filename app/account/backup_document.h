#pragma once

// The backup document, written and read without touching any store: writeDocument turns what the
// stores hold into the document's compact JSON text; readDocument checks a whole document and
// turns it into a plan of writes (settings of the right type, translated ids, bookmarks) that
// the caller applies in one go, writing only the settings values RestoredSettingRules accepts.
// Nothing here throws but BackupFormatException. Pure; any thread.

#include "app/platform/preferences.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

// One video of the present library.
struct BackupVideo {
    QString id;
    QString title;              // "" when the library gives none
    std::optional<qint64> size; // bytes, when known
};

// What a restore did.
struct BackupResult {
    int favorites = 0; // favourite ids of the document matched to a library video
    int playlists = 0; // playlist entries applied
    int missing = 0;   // references (favourites and playlist items) that found no video

    bool operator==(const BackupResult&) const = default;
};

// The text is not a backup document; nothing was applied.
class BackupFormatException : public std::exception {
public:
    const char* what() const noexcept override { return "not a backup document"; }
};

// What the stores hold, as export hands it to the writer.
struct BackupContents {
    // The present values of the settings keys, any order; absent keys left out.
    QHash<QString, PreferenceValue> settings;
    QStringList favorites;
    struct Playlist {
        QString name;
        QStringList items;
    };
    QList<Playlist> playlists;
    // Video id to its positions in whole milliseconds, ascending.
    QList<std::pair<QString, QList<qint64>>> bookmarks;
};

// A checked document: everything a restore will write, nothing yet written.
struct BackupPlan {
    // Settings to store, each of its key's type; the stream history keys are apart.
    QList<std::pair<QString, PreferenceValue>> settings;
    // "stream_history_v2" decoded as a JSON array, when the document has it as such a text.
    std::optional<nlohmann::ordered_json> streamHistory;
    // "stream_history_v1" as its string elements, when the document has it as an array.
    std::optional<QStringList> streamHistoryLegacy;
    // Favourite ids of the present library, in document order.
    QStringList favorites;
    struct Playlist {
        QString name;
        QStringList items; // present library ids
    };
    QList<Playlist> playlists;
    // (present library id, position in ms >= 0), in document order.
    QList<std::pair<QString, qint64>> bookmarks;
    int missing = 0;
};

class BackupDocument {
public:
    // What a restore takes at most: a document beyond any of these is not a backup (no real
    // library comes near them, and a larger one would only hold the machine up).
    static constexpr int kMaxPlaylists = 10000;      // elements of "playlists"
    static constexpr int kMaxPlaylistItems = 100000; // elements of all their "items" together
    static constexpr int kMaxNameLength = 200;       // characters of one playlist's "name"

    // The settings keys of the document, in document order.
    static const QStringList& settingsKeys();

    // The value export writes for a key, or none (the key is then left out): the stored value
    // unchanged, except "stream_history_v2" holding text, written without the entries' "h"
    // members, or left out when its text is not a JSON array.
    static std::optional<nlohmann::ordered_json> exported(const QString& key,
                                                          const PreferenceValue& value);

    // The document of these contents, describing the library videos they refer to.
    static QByteArray writeDocument(const BackupContents& contents,
                                    const QList<BackupVideo>& library);

    // Checks the whole text and plans the restore onto this library; throws
    // BackupFormatException when it is not a backup document or passes one of the limits.
    static BackupPlan readDocument(const QByteArray& text, const QList<BackupVideo>& library);

    // The document's "videos" value matched to the library: old id to present id.
    static QHash<QString, QString> matchVideos(const nlohmann::ordered_json& videos,
                                               const QList<BackupVideo>& library);
};
