#include "bench/tagged_copies.h"

#include <QList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>

namespace bench {

bool makeTaggedCopies(
    const QString& root, int count, int perRun, const std::function<QString(int)>& sourceOf,
    const std::function<testing_support::MediaFixtures::TaggedCopy(int)>& copyAt) {
    struct Batch {
        QString source;
        QList<testing_support::MediaFixtures::TaggedCopy> copies;
    };
    QList<Batch> batches;
    for (int i = 0; i < count; ++i) {
        const QString source = sourceOf(i);
        if (batches.isEmpty() || batches.last().source != source ||
            batches.last().copies.size() == perRun) {
            batches.append({source, {}});
        }
        batches.last().copies.append(copyAt(i));
    }
    std::atomic<int> failures = 0;
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const testing_support::MediaFixtures into(root);
    QtConcurrent::blockingMap(&pool, batches, [&](const Batch& batch) {
        if (into.taggedCopies(batch.source, batch.copies).isEmpty()) {
            ++failures;
        }
    });
    return failures == 0;
}

} // namespace bench
