/*
 * Plans all batches up front on the calling thread, then runs them on a pool of its own and counts
 * the failed ones. A separate function derives a song's path and tags from its index by division
 * and remainder alone, so the same arguments give the same song again.
 */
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
        // Only the last batch is compared, so sources in the order A, B, A make three batches.
        // With one source, five copies and perRun 2, the batches hold 2, 2 and 1.
        if (batches.isEmpty() || batches.last().source != source ||
            batches.last().copies.size() == perRun) {
            batches.append({source, {}});
        }
        batches.last().copies.append(copyAt(i));
    }
    // Atomic because pool threads count here together; a failed batch does not stop the others.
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

testing_support::MediaFixtures::TaggedCopy librarySong(int i, int folders, bool discs) {
    static const char* const kGenres[] = {"Rock",       "Pop",  "Jazz",      "Folk",
                                          "Rock; Pop",  "Soul", "Blues",     "Classical",
                                          "Electronic", "Punk", "Pop; Soul", "Metal"};
    const int album = i / 25;
    const int artist = album % 300;
    QString artists = QStringLiteral("Artist %1").arg(artist);
    // Song 13 gets "Artist 0 feat. Artist 7", while its album_artist stays "Artist 0" like the
    // rest of the album.
    if (i % 10 == 3) {
        artists += QStringLiteral(" feat. Artist %1").arg((artist + 7) % 300);
    }
    const int inAlbum = i % 25;
    QStringList tags{QStringLiteral("title=Song %1 %2").arg(QChar(u'A' + (i * 7) % 26)).arg(i),
                     QStringLiteral("artist=") + artists,
                     QStringLiteral("album=Album %1").arg(album),
                     QStringLiteral("album_artist=Artist %1").arg(artist)};
    if (discs) {
        // Positions 0 to 12 become tracks 1 to 13 of disc 1, and 13 to 24 become tracks 1 to 12 of
        // disc 2.
        tags.append(QStringLiteral("disc=%1/2").arg(inAlbum < 13 ? 1 : 2));
        tags.append(QStringLiteral("track=%1").arg(inAlbum < 13 ? inAlbum + 1 : inAlbum - 12));
    } else {
        tags.append(QStringLiteral("track=%1").arg(inAlbum + 1));
    }
    tags.append(QStringLiteral("genre=") + QString::fromLatin1(kGenres[i % 12]));
    // folders must not be 0. The index in the file name keeps songs sharing a folder apart: song
    // 12 of 5 folders is "Folder 002/Song 12.mp3".
    return {
        QStringLiteral("Folder %1/Song %2.mp3").arg(i % folders, 3, 10, QLatin1Char('0')).arg(i),
        tags};
}

} // namespace bench
