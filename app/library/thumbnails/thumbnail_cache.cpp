#include "app/library/thumbnails/thumbnail_cache.h"

#include "app/async/detach.h"
#include "app/async/shared_result.h"
#include "app/library/thumbnails/library_thumbnail_source.h"

#include <QHash>
#include <QLoggingCategory>
#include <QStringList>

#include <exception>
#include <list>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcThumbnails, "vexalune.thumbnails")

struct Entry {
    QString key;
    QByteArray bytes;
};

struct Pending {
    quint64 serial = 0;
    async::SharedResult<ThumbnailCache::Picture> result;
};

// The process's cache: pictures in use order (front = least recently used) with an index by
// key, and the loads in flight.
struct State {
    std::list<Entry> order;
    QHash<QString, std::list<Entry>::iterator> index;
    QHash<QString, Pending> pending;
    quint64 nextSerial = 0;
    // Raised by resetForTesting, so loads started before it leave the new state alone.
    quint64 epoch = 0;
    ThumbnailSource* source = nullptr;
};

State& state() {
    static State s;
    return s;
}

ThumbnailSource& source() {
    State& s = state();
    return s.source ? *s.source : LibraryThumbnailSource::instance();
}

void store(const QString& key, QByteArray bytes) {
    State& s = state();
    if (auto found = s.index.find(key); found != s.index.end()) {
        s.order.erase(*found);
        s.index.erase(found);
    }
    s.order.push_back(Entry{key, std::move(bytes)});
    s.index.insert(key, std::prev(s.order.end()));
    if (s.order.size() > static_cast<std::size_t>(ThumbnailCache::kCapacity)) {
        s.index.remove(s.order.front().key);
        s.order.pop_front();
    }
}

QCoro::Task<ThumbnailCache::Picture> fetch(QString key, MediaAssetPtr asset, quint64 serial,
                                           quint64 epoch) {
    ThumbnailCache::Picture picture;
    try {
        auto asking = source().thumbnail(asset);
        picture = co_await asking;
        // No bytes are no picture: nothing to show, nothing to keep.
        if (picture && picture->isEmpty()) {
            picture.reset();
        }
    } catch (...) {
        qCDebug(lcThumbnails) << "no thumbnail:"
                              << async::describeException(std::current_exception());
        picture.reset();
    }
    State& s = state();
    if (s.epoch == epoch) {
        if (picture) {
            store(key, *picture);
        }
        // Only this load's own entry: a load that finished before it was entered left none.
        if (auto found = s.pending.find(key); found != s.pending.end() && found->serial == serial) {
            s.pending.erase(found);
        }
    }
    co_return picture;
}
} // namespace

QString ThumbnailCache::keyFor(const MediaAsset& asset) {
    return asset.id + u':' +
           (asset.modifiedSeconds ? QString::number(*asset.modifiedSeconds)
                                  : QStringLiteral("null"));
}

ThumbnailCache::Picture ThumbnailCache::peek(const QString& key) {
    State& s = state();
    auto found = s.index.find(key);
    if (found == s.index.end()) {
        return std::nullopt;
    }
    s.order.splice(s.order.end(), s.order, *found);
    return s.order.back().bytes;
}

QCoro::Task<ThumbnailCache::Picture> ThumbnailCache::load(MediaAssetPtr asset) {
    State& s = state();
    const QString key = keyFor(*asset);
    if (auto found = s.pending.find(key); found != s.pending.end()) {
        return found->result.get();
    }
    const quint64 serial = ++s.nextSerial;
    async::SharedResult<Picture> result(fetch(key, std::move(asset), serial, s.epoch));
    // A source that answered at once has finished (and removed nothing); only a load still in
    // flight is shared.
    if (!result.isReady()) {
        s.pending.insert(key, Pending{serial, result});
    }
    return result.get();
}

int ThumbnailCache::size() {
    return static_cast<int>(state().order.size());
}

int ThumbnailCache::pendingCount() {
    return static_cast<int>(state().pending.size());
}

void ThumbnailCache::setSource(ThumbnailSource* newSource) {
    state().source = newSource;
}

void ThumbnailCache::resetForTesting() {
    State& s = state();
    s.order.clear();
    s.index.clear();
    s.pending.clear();
    ++s.epoch;
}

QStringList ThumbnailCache::keysForTesting() {
    QStringList keys;
    for (const Entry& entry : state().order) {
        keys << entry.key;
    }
    return keys;
}
