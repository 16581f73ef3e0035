/*
 * Answers cover requests from memory or through a limited number of loads. request() answers a
 * known key at once, else files the job under its key and calls pump(), which starts loads while
 * there is room. Each load() stores its result, answers the jobs waiting for that key and calls
 * pump() again, which keeps the stack moving.
 */
#include "app/music/music_art_cache.h"

#include "app/async/detach.h"
#include "app/library/library_service.h"
#include "app/music/music_art_response.h"
#include "app/music/music_logging.h"

#include <exception>

MusicArtCache& MusicArtCache::instance() {
    static MusicArtCache* cache = new MusicArtCache();
    return *cache;
}

void MusicArtCache::request(std::shared_ptr<MusicArtJob> job) {
    const QString key = job->key();
    if (const auto found = m_art.constFind(key); found != m_art.cend()) {
        MusicArtResponse::answer(*job, *found);
        return;
    }
    // A job whose key is already loading only joins the list; load() collects it at the end.
    m_waiters[key].push_back(std::move(job));
    if (!m_loading.contains(key)) {
        // The newest request goes first: a key asked again moves to the top.
        m_stack.removeOne(key);
        m_stack.append(key);
    }
    pump();
}

void MusicArtCache::pump() {
    while (m_loading.size() < kMaxInFlight && !m_stack.isEmpty()) {
        const QString key = m_stack.takeLast();
        auto& waiting = m_waiters[key];
        // Cancelled jobs are answered without art and leave the list, so the load below takes its
        // id and size from a job still wanted.
        std::erase_if(waiting, [](const std::shared_ptr<MusicArtJob>& job) {
            if (job->cancelled.load()) {
                MusicArtResponse::answer(*job, std::nullopt);
                return true;
            }
            return false;
        });
        if (waiting.empty()) {
            // Nobody looks at this cover any more: no load.
            m_waiters.remove(key);
            continue;
        }
        const std::shared_ptr<MusicArtJob>& first = waiting.front();
        // Marked before load() is called, because the task runs at once up to its first suspension
        // and may even finish there.
        m_loading.insert(key);
        async::detach(load(key, first->songId, first->size), QStringLiteral("music art load"));
    }
}

QCoro::Task<void> MusicArtCache::load(QString key, QString id, int size) {
    std::optional<QByteArray> art;
    try {
        if (m_loader) {
            art = co_await m_loader(id, size);
        } else {
            art = co_await LibraryService::albumArt(id, size);
        }
    } catch (const std::exception& error) {
        // The error leaves `art` empty, and that is stored like a song without a cover: the key is
        // not loaded again while its entry stays.
        qCWarning(lcMusic) << "a cover could not be loaded:" << error.what();
    }
    // Stored before the waiting jobs are answered, so a later request for the key finds the entry.
    store(key, art);
    m_loading.remove(key);
    for (const std::shared_ptr<MusicArtJob>& job : m_waiters.take(key)) {
        MusicArtResponse::answer(*job, art);
    }
    pump();
}

void MusicArtCache::store(const QString& key, std::optional<QByteArray> art) {
    // A key stored again keeps its old place in the order, and m_order holds each key once.
    if (!m_art.contains(key)) {
        m_order.append(key);
    }
    m_art.insert(key, std::move(art));
    while (m_order.size() > kMaxEntries) {
        m_art.remove(m_order.takeFirst());
    }
}

void MusicArtCache::forget(const QString& songId) {
    // The "@" ends the id, so forgetting "12" leaves "123@300" alone.
    const QString prefix = songId + u'@';
    for (auto it = m_order.begin(); it != m_order.end();) {
        if (it->startsWith(prefix)) {
            m_art.remove(*it);
            it = m_order.erase(it);
        } else {
            ++it;
        }
    }
    ++m_revision;
    Q_EMIT revisionChanged();
}

void MusicArtCache::setLoaderForTesting(Loader loader) {
    m_loader = std::move(loader);
    m_art.clear();
    m_order.clear();
    m_revision = 0;
}
