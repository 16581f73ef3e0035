/*
 * Keeps the history as one JSON list in the preferences, with nothing cached in memory. A change
 * runs as a job on one serial queue: it reads the whole list, alters it, writes it back in one
 * batch and then raises the revision that views watch. stageRestore stands outside that path, as
 * its caller owns the batch and the commit. The address recognisers at the end touch no stored
 * state.
 */
#include "app/network/stream_history_store.h"

#include "app/async/serial_queue.h"
#include "app/platform/preferences.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"

#include <QQmlEngine>
#include <QRegularExpression>

using Json = nlohmann::ordered_json;

namespace {

// The changes rewrite the whole list, so two of them overlapping would lose one. Sharing this one
// queue makes each start from the result of the one before.
async::SerialQueue& writes() {
    static async::SerialQueue value;
    return value;
}

// What read() hands to stage(). The damage flags travel with the list because the next write
// replaces both keys, and by then nothing else tells that part of them was unreadable.
struct History {
    QList<StreamEntry> list;
    // Something of the current or the legacy key could not be read.
    bool damaged = false;
    // Kept apart from the other flag, as each key is set aside on its own.
    bool legacyDamaged = false;
};

History read() {
    History history;
    StoredValue::JsonRead stored =
        StoredValue::readJson(PreferenceKeys::streamHistory, StoredValue::Kind::Array);
    history.damaged = stored.damaged;
    for (const Json& element : stored.value) {
        // An entry that lost a member is kept and still marks the history as damaged, through the
        // flag passed here; one without a usable address is skipped and marked below.
        if (auto entry = StreamEntry::fromJson(element, &history.damaged)) {
            history.list.append(std::move(*entry));
        } else {
            history.damaged = true;
        }
    }
    Preferences& preferences = Preferences::instance();
    // Asking for the key first keeps a missing one from counting as damage; only a key that is
    // there but yields no list does.
    if (preferences.contains(PreferenceKeys::streamHistoryLegacy)) {
        const auto legacy = preferences.getStringList(PreferenceKeys::streamHistoryLegacy);
        history.legacyDamaged = !legacy;
        for (const QString& url : legacy.value_or(QStringList{})) {
            // The search also covers the legacy addresses appended so far, so a duplicate inside
            // the old list is dropped too.
            const bool known =
                std::any_of(history.list.cbegin(), history.list.cend(),
                            [&](const StreamEntry& entry) { return entry.url == url; });
            if (!known) {
                StreamEntry entry;
                entry.url = url;
                history.list.append(std::move(entry));
            }
        }
    }
    return history;
}

// Stages the list, pinned entries first, and the retirement of the legacy key.
void stage(PreferenceBatch& batch, const History& history) {
    Json array = Json::array();
    // Two passes over the list keep the order within each group. An unpinned entry put at the
    // front by add() is therefore stored behind the pinned ones.
    for (const StreamEntry& entry : history.list) {
        if (entry.pinned) {
            array.push_back(entry.toJson());
        }
    }
    int unpinned = 0;
    for (const StreamEntry& entry : history.list) {
        // Pinned entries do not count. With 3 pinned and 25 unpinned, 23 are written and the last
        // 5 unpinned, the oldest, fall off.
        if (!entry.pinned && unpinned < StreamHistoryStore::kMaxUnpinned) {
            array.push_back(entry.toJson());
            ++unpinned;
        }
    }
    batch.keepAsideIf(history.damaged, PreferenceKeys::streamHistory);
    batch.keepAsideIf(history.legacyDamaged, PreferenceKeys::streamHistoryLegacy);
    batch.set(PreferenceKeys::streamHistory, StoredValue::encode(array));
    batch.remove(PreferenceKeys::streamHistoryLegacy);
}

// The jobs raise the revision only after this returns, so a commit that throws leaves it
// unchanged.
void persist(const History& history) {
    PreferenceBatch batch;
    stage(batch, history);
    batch.commit();
}

// Addresses are compared as exact text: two spellings that differ in case or in a trailing slash
// are two entries.
int indexOf(const QList<StreamEntry>& list, const QString& url) {
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].url == url) {
            return i;
        }
    }
    return -1;
}

// Replaces the first entry with that url by its changed copy; writes nothing (and answers
// false) when there is none.
template <class Change> bool replace(const QString& url, Change change) {
    History history = read();
    const int index = indexOf(history.list, url);
    if (index < 0) {
        return false;
    }
    // The copy keeps its place in the list; if its pin changed, stage() moves it to the other
    // group.
    history.list[index] = change(history.list[index]);
    persist(history);
    return true;
}

} // namespace

StreamHistoryStore* StreamHistoryStore::instance() {
    static StreamHistoryStore store;
    return &store;
}

StreamHistoryStore* StreamHistoryStore::create(QQmlEngine*, QJSEngine*) {
    StreamHistoryStore* store = instance();
    // The store is a function-local static, so the QML engine must not take ownership and delete
    // it.
    QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
    return store;
}

void StreamHistoryStore::raiseRevision() {
    ++m_revision;
    Q_EMIT revisionChanged();
}

// Legacy addresses are merged in memory only, and the limit on unpinned entries applies at the
// next write, so more than 20 can appear here.
QList<StreamEntry> StreamHistoryStore::entries() {
    return read().list;
}

QCoro::Task<void> StreamHistoryStore::add(QString url, StreamAddOptions options) {
    // The job owns its values because it may run after this function has returned and its
    // parameters are gone.
    return writes().run([url = std::move(url), options = std::move(options)] {
        History history = read();
        std::optional<StreamEntry> old;
        if (const int index = indexOf(history.list, url); index >= 0) {
            // Taking the old entry out before the new one goes in front keeps the address from
            // standing twice; its pin, and whatever the options leave open, are carried over
            // below.
            old = history.list.takeAt(index);
        }
        StreamEntry entry;
        entry.url = url;
        const bool hadName = old && old->name && !old->name->isEmpty();
        entry.name = hadName ? old->name : options.name;
        entry.pinned = old && old->pinned;
        // Absent and empty differ: a given but empty map clears the old headers, and only an
        // absent one keeps them.
        entry.headers = options.headers ? *options.headers
                        : old           ? old->headers
                                        : StreamEntry::Headers{};
        entry.isList = options.playlist ? *options.playlist : old && old->isList;
        history.list.prepend(std::move(entry));
        persist(history);
        instance()->raiseRevision();
    });
}

QCoro::Task<void> StreamHistoryStore::remove(QString url) {
    return writes().run([url = std::move(url)] {
        History history = read();
        // A restored list may hold an address more than once, so all matches go, not just the
        // first.
        history.list.removeIf([&](const StreamEntry& entry) { return entry.url == url; });
        persist(history);
        instance()->raiseRevision();
    });
}

QCoro::Task<void> StreamHistoryStore::rename(QString url, QString name) {
    return writes().run([url = std::move(url), name = std::move(name)] {
        const QString trimmed = name.trimmed();
        const bool written = replace(url, [&](const StreamEntry& entry) {
            // Returning none from the function clears the name; passing no function at all would
            // keep it.
            return entry.copyWith([&]() -> std::optional<QString> {
                if (trimmed.isEmpty()) {
                    return std::nullopt;
                }
                return trimmed;
            });
        });
        if (written) {
            instance()->raiseRevision();
        }
    });
}

QCoro::Task<void> StreamHistoryStore::setPinned(QString url, bool pinned) {
    return writes().run([url = std::move(url), pinned] {
        // The empty function leaves the name alone. Stored pinned entries come first, so an
        // unpinned one becomes the first of the unpinned; if 20 were there already, the last of
        // them falls off.
        if (replace(url, [&](const StreamEntry& entry) { return entry.copyWith({}, pinned); })) {
            instance()->raiseRevision();
        }
    });
}

QCoro::Task<void> StreamHistoryStore::clear() {
    return writes().run([] {
        History history = read();
        // Addresses from the legacy key come in unpinned, so they go as well.
        history.list.removeIf([](const StreamEntry& entry) { return !entry.pinned; });
        persist(history);
        instance()->raiseRevision();
    });
}

QCoro::Task<void> StreamHistoryStore::restore(QList<StreamEntry> entries) {
    return writes().run([entries = std::move(entries)] {
        PreferenceBatch batch;
        stageRestore(batch, entries);
        batch.commit();
        instance()->raiseRevision();
    });
}

void StreamHistoryStore::stageRestore(PreferenceBatch& batch, QList<StreamEntry> entries) {
    // Read only for the damage flags; the list is replaced whole, so legacy addresses that are not
    // in the given entries end with their key.
    History history = read();
    history.list = std::move(entries);
    stage(batch, history);
}

void StreamHistoryStore::notifyRestored() {
    instance()->raiseRevision();
}

std::optional<QUrl> StreamHistoryStore::parsePlayable(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    static const QStringList schemes{QStringLiteral("http"),  QStringLiteral("https"),
                                     QStringLiteral("rtsp"),  QStringLiteral("rtmp"),
                                     QStringLiteral("rtmps"), QStringLiteral("mms")};
    if (!schemes.contains(url.scheme().toLower())) {
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> StreamHistoryStore::findPlayable(const QString& text) {
    // With Unicode properties on, \S also stops at white space outside ASCII, such as a no-break
    // space in pasted text.
    static const QRegularExpression pattern(QStringLiteral(R"((https?|rtsp|rtmps?|mms)://\S+)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return parsePlayable(match.captured(0));
}

std::optional<QUrl> StreamHistoryStore::parseTyped(const QString& text) {
    const QString trimmed = text.trimmed();
    if (auto url = parsePlayable(trimmed)) {
        return url;
    }
    static const QRegularExpression space(QStringLiteral(R"(\s)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (trimmed.contains(QStringLiteral("://")) || trimmed.contains(space)) {
        return std::nullopt;
    }
    const QString host = trimmed.section(u'/', 0, 0);
    if (!host.contains(u'.')) {
        return std::nullopt;
    }
    return parsePlayable(QStringLiteral("https://") + trimmed);
}
