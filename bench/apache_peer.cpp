/*
 * Fills a folder below Apache's /dav/ with generated entries, then records the login and addresses
 * the benchmarks read.
 */
#include "bench/apache_peer.h"

#include <QByteArray>
#include <QDir>

namespace bench {

ApachePeer::ApachePeer() {
    // After a failed start server_ and folder_ stay default-constructed, so callers check error()
    // first.
    if (!apache_.error().isEmpty()) {
        return;
    }
    const QDir big(QDir(apache_.davFolder()).filePath(QStringLiteral("big")));
    for (int i = 0; i < 1000; ++i) {
        const QString name =
            i % 10 == 0 ? QStringLiteral("Folder %1/inside.mp4").arg(i, 4, 10, QLatin1Char('0'))
                        : QStringLiteral("Episode %1 – a song.mp3").arg(i, 4, 10, QLatin1Char('0'));
        // Entry i holds i bytes: 0 is empty, 10 puts ten bytes in "Folder 0010/inside.mp4".
        testing_peers::ApacheDav::writeFile(big.filePath(name), QByteArray(i, 'x'));
    }
    server_.name = QStringLiteral("Apache");
    server_.url = apache_.url(QStringLiteral("/dav/"));
    server_.user = testing_peers::ApacheDav::user;
    server_.pass = testing_peers::ApacheDav::password;
    folder_ = apache_.url(QStringLiteral("/dav/big/"));
}

} // namespace bench
