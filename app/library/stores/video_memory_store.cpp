/*
 * Remembers for each video its audio and subtitle choices in one JSON object and its bookmarks in
 * another, both keyed by the video's id. One queue serves both keys, so a step such as forget can
 * change them together. A change reads a whole object, alters single members and writes everything
 * back, which carries the other videos' members along. What a change has to drop is noted as lossy
 * and reported with the read's own damage when the object is written. stageCarry and the bookmark
 * draft functions do not enter the queue, so their callers must keep other changes out from the
 * read to the commit.
 */
#include "app/library/stores/video_memory_store.h"

#include "app/async/serial_queue.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/store_clock.h"
#include "app/stores/stored_value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

async::SerialQueue& queue() {
    static async::SerialQueue value;
    return value;
}

StoredValue::JsonRead readChoices() {
    return StoredValue::readJson(PreferenceKeys::videoChoices, StoredValue::Kind::Object);
}

StoredValue::JsonRead readBookmarks() {
    return StoredValue::readJson(PreferenceKeys::videoBookmarks, StoredValue::Kind::Object);
}

// The integer elements of a member that should be an array of positions; `lossy` is set when
// something else stood there (it would be dropped by the next write of the member).
QList<qint64> positionsOf(const Json* member, bool* lossy = nullptr) {
    QList<qint64> positions;
    // An absent member is simply an empty list and not a loss.
    if (!member) {
        return positions;
    }
    if (!member->is_array()) {
        if (lossy) {
            *lossy = true;
        }
        return positions;
    }
    // Elements are judged one by one: 1000, null, 2500 yields 1000 and 2500 and sets `lossy`.
    // Callers that only read pass no flag, as they drop nothing from the store.
    for (const Json& element : *member) {
        if (auto position = StoredValue::asInteger(element)) {
            positions.append(*position);
        } else if (lossy) {
            *lossy = true;
        }
    }
    return positions;
}

Json arrayOf(const QList<qint64>& positions) {
    Json array = Json::array();
    for (qint64 position : positions) {
        array.push_back(position);
    }
    return array;
}

VideoMemoryStore::Bookmarks toBookmarks(const QList<qint64>& positions) {
    VideoMemoryStore::Bookmarks bookmarks;
    bookmarks.reserve(positions.size());
    for (qint64 position : positions) {
        bookmarks.append(std::chrono::milliseconds(position));
    }
    return bookmarks;
}

// The position in whole milliseconds, or none when it is not a finite number in range.
std::optional<qint64> wholeMilliseconds(VideoMemoryStore::Position position) {
    // Truncates toward zero, so 1999.9 becomes 1999. Adding and removing both go through here, so
    // the same position finds its bookmark again.
    const double value = std::trunc(position.count());
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // NaN would slip through both comparisons, hence isfinite. The lower bound is inclusive
    // because -2^63 fits a qint64, while 2^63 does not.
    if (!std::isfinite(value) || value >= limit || value < -limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(value);
}

void writeObject(PreferenceBatch& batch, const QString& key, const StoredValue::JsonRead& read,
                 bool lossy) {
    // Two sources count: damage the read reported, and members the change itself could not carry
    // over.
    batch.keepAsideIf(read.damaged || lossy, key);
    batch.set(key, StoredValue::encode(read.value));
}

// `_update`: sets one member of the video's choices and its change time, then applies the cap.
QCoro::Task<void> update(QString id, const char* member, std::optional<QString> value) {
    // `member` is captured as a bare pointer and may be used after this call returned, so it must
    // be a string literal, as both callers pass, or something that lives as long.
    return queue().run([id = std::move(id), member, value = std::move(value)] {
        StoredValue::JsonRead stored = readChoices();
        Json& object = stored.value;
        bool lossy = false;
        const std::string name = id.toStdString();
        Json entry = Json::object();
        if (const Json* existing = StoredValue::member(object, name)) {
            if (existing->is_object()) {
                // Starting from the stored entry keeps its other members: setting the audio track
                // must not erase the subtitle choice.
                entry = *existing;
            } else {
                lossy = true;
            }
        }
        // No value is stored as an explicit null, so the entry remains, gets a new change time and
        // still counts toward the cap.
        entry[member] = value ? StoredValue::text(*value) : Json(nullptr);
        entry["t"] = StoreClock::nowMs();
        object[name] = std::move(entry);

        if (object.size() > static_cast<std::size_t>(VideoMemoryStore::kMaxChoices)) {
            struct Candidate {
                std::string id;
                qint64 changed;
                bool readable;
            };
            // The ids are copied out first, because erasing from the object while walking its
            // items would invalidate the iteration.
            std::vector<Candidate> candidates;
            for (const auto& [key, choices] : object.items()) {
                if (key == name) {
                    continue; // the video just set always stays
                }
                // A member that is not an object counts as changed at 0: it goes first.
                const Json* changed = StoredValue::member(choices, "t");
                const qint64 time = changed ? StoredValue::asInteger(*changed).value_or(0) : 0;
                candidates.push_back({key, time, choices.is_object()});
            }
            // Oldest change first. The sort is stable and ordered_json keeps insertion order, so
            // among equal times the member standing earlier in the object goes first.
            std::stable_sort(
                candidates.begin(), candidates.end(),
                [](const Candidate& a, const Candidate& b) { return a.changed < b.changed; });
            // Usually 1, as a call adds at most one member; more when the stored object was
            // already over the cap.
            const std::size_t excess =
                object.size() - static_cast<std::size_t>(VideoMemoryStore::kMaxChoices);
            for (std::size_t i = 0; i < excess && i < candidates.size(); ++i) {
                // Dropping a readable entry is the ordinary effect of the cap and no loss; only a
                // member that was not an object counts as one.
                lossy = lossy || !candidates[i].readable;
                object.erase(candidates[i].id);
            }
        }
        PreferenceBatch batch;
        writeObject(batch, PreferenceKeys::videoChoices, stored, lossy);
        batch.commit();
    });
}

} // namespace

VideoChoices VideoMemoryStore::choicesFor(const QString& id) {
    const StoredValue::JsonRead stored = readChoices();
    // Points into `stored`, which therefore has to stay alive until both fields are read.
    const Json* member = StoredValue::member(stored.value, id.toStdString());
    if (!member || !member->is_object()) {
        return VideoChoices::none();
    }
    const auto field = [member](std::string_view name) -> std::optional<QString> {
        const Json* value = StoredValue::member(*member, name);
        // A missing member and one that yields no text both come out as no choice.
        return value ? StoredValue::asText(*value) : std::nullopt;
    };
    return VideoChoices{field("a"), field("s")};
}

QCoro::Task<void> VideoMemoryStore::setAudioTrack(QString id, std::optional<QString> trackId) {
    return update(std::move(id), "a", std::move(trackId));
}

QCoro::Task<void> VideoMemoryStore::setSubtitle(QString id, std::optional<QString> choice) {
    return update(std::move(id), "s", std::move(choice));
}

VideoMemoryStore::Bookmarks VideoMemoryStore::bookmarksFor(const QString& id) {
    const StoredValue::JsonRead stored = readBookmarks();
    return toBookmarks(positionsOf(StoredValue::member(stored.value, id.toStdString())));
}

QCoro::Task<void> VideoMemoryStore::addBookmark(QString id, Position position) {
    return queue().run([id = std::move(id), position] {
        BookmarkDraft draft = beginBookmarks();
        // A refused position ends the step without a write.
        if (stageAddBookmark(draft, id, position)) {
            PreferenceBatch batch;
            stageBookmarks(batch, draft);
            batch.commit();
        }
    });
}

// The draft holds the whole object as it is now. A bookmark change committed between this read and
// the draft's own commit would be overwritten.
VideoMemoryStore::BookmarkDraft VideoMemoryStore::beginBookmarks() {
    BookmarkDraft draft;
    draft.m_stored = readBookmarks();
    return draft;
}

bool VideoMemoryStore::stageAddBookmark(BookmarkDraft& draft, const QString& id,
                                        Position position) {
    const std::optional<qint64> added = wholeMilliseconds(position);
    if (!added) {
        return false;
    }
    const std::string name = id.toStdString();
    bool lossy = false;
    QList<qint64> positions = positionsOf(StoredValue::member(draft.m_stored.value, name), &lossy);
    const bool tooClose = std::any_of(positions.cbegin(), positions.cend(), [&](qint64 p) {
        // The difference of two qint64 values can exceed 64 bits, so it is taken in 128. A
        // distance of exactly the spacing is allowed: with a bookmark at 5000, 5000 plus the
        // spacing is accepted and one millisecond less is refused.
        const __int128 distance = static_cast<__int128>(p) - *added;
        return (distance < 0 ? -distance : distance) < kBookmarkSpacing.count();
    });
    // The draft is left as it was, its lossy flag included, since this member is not rewritten.
    if (tooClose) {
        return false;
    }
    positions.append(*added);
    // Readers return positions in stored order without sorting, so the order is established here.
    std::sort(positions.begin(), positions.end());
    draft.m_stored.value[name] = arrayOf(positions);
    // Accumulates over several stage calls: one lossy member is enough for the whole object.
    draft.m_lossy = draft.m_lossy || lossy;
    return true;
}

void VideoMemoryStore::stageBookmarks(PreferenceBatch& batch, const BookmarkDraft& draft) {
    writeObject(batch, PreferenceKeys::videoBookmarks, draft.m_stored, draft.m_lossy);
}

QCoro::Task<void> VideoMemoryStore::removeBookmark(QString id, Position position) {
    return queue().run([id = std::move(id), position] {
        const std::optional<qint64> removed = wholeMilliseconds(position);
        StoredValue::JsonRead stored = readBookmarks();
        const std::string name = id.toStdString();
        bool lossy = false;
        QList<qint64> positions = positionsOf(StoredValue::member(stored.value, name), &lossy);
        // Matches the exact millisecond, without the spacing used for adding. A position that has
        // no whole millisecond value matches nothing.
        positions.removeIf([&](qint64 p) { return removed && p == *removed; });
        // The member goes with its last bookmark, so allBookmarks does not list the video with an
        // empty list.
        if (positions.isEmpty()) {
            stored.value.erase(name);
        } else {
            stored.value[name] = arrayOf(positions);
        }
        PreferenceBatch batch;
        writeObject(batch, PreferenceKeys::videoBookmarks, stored, lossy);
        batch.commit();
    });
}

QMap<QString, VideoMemoryStore::Bookmarks> VideoMemoryStore::allBookmarks() {
    QMap<QString, Bookmarks> all;
    const StoredValue::JsonRead stored = readBookmarks();
    for (const auto& [key, member] : stored.value.items()) {
        // Members that are not arrays are left out, but an array without a single integer still
        // gives an entry with no bookmarks. The QMap orders the result by id.
        if (member.is_array()) {
            all.insert(QString::fromStdString(key), toBookmarks(positionsOf(&member)));
        }
    }
    return all;
}

void VideoMemoryStore::stageCarry(PreferenceBatch& batch, const QHash<QString, QString>& moves) {
    StoredValue::JsonRead choices = readChoices();
    StoredValue::JsonRead bookmarks = readBookmarks();
    for (StoredValue::JsonRead* read : {&choices, &bookmarks}) {
        for (auto move = moves.constBegin(); move != moves.constEnd(); ++move) {
            const std::string from = move.key().toStdString();
            const auto found = read->value.find(from);
            if (found == read->value.end()) {
                continue;
            }
            // The value is moved out before the erase, which invalidates `found`. Erasing before
            // inserting also lets an id that maps to itself keep its value.
            Json value = std::move(*found);
            read->value.erase(from);
            // Replaces whatever already stood under the new id.
            read->value[move.value().toStdString()] = std::move(value);
        }
    }
    // Values move as they are, without being decoded, so only damage from the read itself is
    // reported.
    writeObject(batch, PreferenceKeys::videoChoices, choices, false);
    writeObject(batch, PreferenceKeys::videoBookmarks, bookmarks, false);
}

QCoro::Task<void> VideoMemoryStore::forget(QStringList ids) {
    return queue().run([ids = std::move(ids)] {
        StoredValue::JsonRead choices = readChoices();
        StoredValue::JsonRead bookmarks = readBookmarks();
        for (const QString& id : ids) {
            const std::string name = id.toStdString();
            // Erasing an absent key does nothing, so ids without choices or bookmarks need no
            // check; both objects are written even when no id matched.
            choices.value.erase(name);
            bookmarks.value.erase(name);
        }
        // Both keys in one transaction: a video is never half forgotten.
        PreferenceBatch batch;
        writeObject(batch, PreferenceKeys::videoChoices, choices, false);
        writeObject(batch, PreferenceKeys::videoBookmarks, bookmarks, false);
        batch.commit();
    });
}
