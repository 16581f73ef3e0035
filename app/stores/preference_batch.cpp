/*
 * Queues the writes of one operation in order and hands them to the preferences store in a single
 * commit. keepAside() reads the store itself, so it sees the values from before this batch and not
 * the writes queued here; its copy joins the same queue. Warnings about kept values wait until the
 * commit succeeds, and commit() leaves the batch empty whether the store accepts or refuses.
 */
#include "app/stores/preference_batch.h"

#include "app/stores/preference_keys.h"
#include "app/stores/preference_write_error.h"
#include "app/stores/store_clock.h"
#include "app/stores/store_logging.h"

void PreferenceBatch::keepAside(const QString& key) {
    Preferences& preferences = Preferences::instance();
    const std::optional<PreferenceValue> stored = preferences.get(key);
    if (!stored) {
        return;
    }
    const QString base = key + PreferenceKeys::damagedSuffix;
    QString aside = base;
    const std::optional<PreferenceValue> kept = preferences.get(base);
    if (kept) {
        if (*kept == *stored) {
            return;
        }
        // Another damaged value was kept earlier; keep both.
        aside = base + u'-' + QString::number(StoreClock::nowMs());
        // A name can be taken in the store or by a copy still queued here, which contains() can't
        // see. If the clock stays at 5000 and the name ending in -5000 is taken, -5000-2 is tried
        // next, then -5000-3.
        for (int n = 2; preferences.contains(aside) || isAsideKey(aside); ++n) {
            aside = base + u'-' + QString::number(StoreClock::nowMs()) + u'-' + QString::number(n);
        }
    }
    m_asides.push_back({key, aside});
    m_writes.push_back({aside, *stored});
}

void PreferenceBatch::keepAsideIf(bool damaged, const QString& key) {
    if (damaged) {
        keepAside(key);
    }
}

void PreferenceBatch::set(const QString& key, PreferenceValue value) {
    m_writes.push_back({key, std::move(value)});
}

void PreferenceBatch::remove(const QString& key) {
    // An empty optional stands for removal.
    m_writes.push_back({key, std::nullopt});
}

void PreferenceBatch::commit() {
    if (m_writes.empty()) {
        return;
    }
    if (!Preferences::instance().commit(m_writes)) {
        // Name the store's own key rather than an aside key.
        const QString key = m_writes.back().key;
        // The key is copied beforehand because this destroys the write it came from.
        m_writes.clear();
        m_asides.clear();
        throw PreferenceWriteError(key);
    }
    m_writes.clear();
    for (const auto& [key, aside] : m_asides) {
        qCWarning(lcStores).noquote() << "The stored value of" << key
                                      << "could not be read in full; it is kept under" << aside;
    }
    m_asides.clear();
}

bool PreferenceBatch::isAsideKey(const QString& key) const {
    for (const auto& entry : m_asides) {
        if (entry.second == key) {
            return true;
        }
    }
    return false;
}
