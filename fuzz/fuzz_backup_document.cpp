// Backup files picked by the user: any bytes are read without crashing, and a plan only ever
// names videos of the present library, positions from 0 on, and settings of their key's type.

#include "app/account/backup_document.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Built once, on the first call, and shared by all later inputs, so nothing may change it. Two
// entries share "a" with different third values, and one has no third value, so plans are made
// against repeated and absent data.
const QList<BackupVideo>& library() {
    static const QList<BackupVideo> videos = {
        {QStringLiteral("/m/a.mkv"), QStringLiteral("a"), 1},
        {QStringLiteral("/m/b.mkv"), QStringLiteral("b"), std::nullopt},
        {QStringLiteral("/m/c.mkv"), QStringLiteral("a"), 2},
        {QStringLiteral("/m/d.mkv"), QString(), 0},
    };
    return videos;
}

// Aborts rather than throws, so a failed check made inside the try block below cannot be swallowed
// by its catch.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    // Taken from the same list the reader is given, so an id outside this set cannot have come
    // from the library.
    QSet<QString> ids;
    for (const BackupVideo& video : library()) {
        ids.insert(video.id);
    }
    // Only BackupFormatException counts as a proper refusal; any other exception escapes and ends
    // the run.
    try {
        const BackupPlan plan = BackupDocument::readDocument(text, library());
        for (const QString& id : plan.favorites) {
            check(ids.contains(id));
        }
        for (const BackupPlan::Playlist& playlist : plan.playlists) {
            for (const QString& id : playlist.items) {
                check(ids.contains(id));
            }
        }
        for (const auto& [id, ms] : plan.bookmarks) {
            check(ids.contains(id) && ms >= 0);
        }
        for (const auto& [key, value] : plan.settings) {
            check(BackupDocument::settingsKeys().contains(key));
            // Stream history has its own field in the plan, so neither key may appear here, even
            // if settingsKeys() lists it.
            check(key != QStringLiteral("stream_history_v1") &&
                  key != QStringLiteral("stream_history_v2"));
            if (key == QStringLiteral("player_prefs_v1")) {
                // get_if gives null when the value holds another type, so the pointer is tested
                // before it is read.
                const QString* json = std::get_if<QString>(&value);
                check(json && nlohmann::ordered_json::accept(json->toStdString()));
            }
        }
        check(plan.missing >= 0);
        if (plan.streamHistory) {
            check(plan.streamHistory->is_array());
        }
    } catch (const BackupFormatException&) {
    }
    // The same bytes as a stored stream history: exported without throwing.
    const auto exported = BackupDocument::exported(QStringLiteral("stream_history_v2"),
                                                   QString::fromUtf8(text));
    // No result is acceptable too; only a returned value must be a JSON string.
    if (exported) {
        check(exported->is_string());
    }
    return 0;
}
