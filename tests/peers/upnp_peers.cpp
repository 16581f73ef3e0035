/*
 * Runs minidlna and gmediarender as child processes on the test network, with generated media in a
 * temporary folder. start() makes the media, launches both programs and then polls each until it
 * really answers, storing the devices, the songs folder's id and the long song for the tests.
 * Steps report failure as text, where an empty string means success, and the first failure ends
 * the chain. stop() ends the processes and reports those that did not exit cleanly; the destructor
 * calls it too. The waits turn the event loop, so a Qt application object must exist.
 */
#include "peers/upnp_peers.h"

#include "app/network/upnp.h"
#include "app/network/upnp_exception.h"
#include "app/network/upnp_names.h"
#include "support/media_fixtures.h"
#include "support/run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <chrono>

namespace testing_support {

namespace {
using std::chrono::milliseconds;

// minidlna indexes in the background; gmediarender starts GStreamer first.
constexpr int kReadyMs = 30000;
// Limits a single request, so that one hanging call does not use up the whole readiness time; the
// loops look at their clock only between calls.
constexpr milliseconds kCallLimit(3000);

// Both programs are told to use the interface v0 and are then addressed here, so this must be an
// address of that interface.
const QString kPeerAddress = QStringLiteral("127.0.0.2");

// Reading empties the process's buffer: text returned once does not appear in a later message.
QString output(QProcess& process) {
    return QString::fromUtf8(process.readAll());
}

// Every entry of a container, page after page.
QCoro::Task<QList<DlnaEntry>> browseAll(UpnpDevice device, QString id) {
    // The device and id are taken by value because the coroutine still uses them after it was
    // suspended; references to a caller's temporaries could dangle by then.
    QList<DlnaEntry> entries;
    qint64 start = 0;
    // A limit against a server that reports more pages for ever. At 100 entries a page, 250 songs
    // take three rounds.
    for (int pages = 0; pages < 100; ++pages) {
        const DlnaPage page = co_await Upnp::browsePage(device, id, start);
        entries += page.entries;
        if (!page.hasMore) {
            break;
        }
        start = page.nextStart;
    }
    co_return entries;
}

std::optional<DlnaEntry> titled(const QList<DlnaEntry>& entries, const QString& title) {
    for (const DlnaEntry& entry : entries) {
        if (entry.title == title) {
            return entry;
        }
    }
    return std::nullopt;
}

void pause(milliseconds time) {
    // Waits through the event loop instead of sleeping, so the child processes' output and state
    // changes are still handled meanwhile.
    waitUntil([] { return false; }, time);
}
} // namespace

const QString UpnpPeers::serverName = QStringLiteral("Vexalune Test Server");
const QString UpnpPeers::rendererName = QStringLiteral("Vexalune Test Renderer");
// The udn as devices announce it, with the "uuid:" prefix. minidlna's configuration and
// gmediarender's -u option take the bare id, hence the mid(5) where they are started.
const QString UpnpPeers::serverUdn = QStringLiteral("uuid:5e7a1f00-0000-4000-8000-000000000001");
const QString UpnpPeers::rendererUdn = QStringLiteral("uuid:5e7a1f00-0000-4000-8000-000000000002");

UpnpPeers::UpnpPeers() = default;

UpnpPeers::~UpnpPeers() {
    // Does nothing after an explicit stop(). The failures are dropped here, so a test that wants
    // them calls stop() itself. The body runs before the members are destroyed, so the programs
    // have ended when their temporary folder is removed.
    stop();
}

QUrl UpnpPeers::serverDescription() const {
    return QUrl(QStringLiteral("http://%1:%2/rootDesc.xml").arg(kPeerAddress).arg(serverPort));
}

QUrl UpnpPeers::rendererDescription() const {
    return QUrl(QStringLiteral("http://%1:%2/description.xml").arg(kPeerAddress).arg(rendererPort));
}

QString UpnpPeers::start(int songCount) {
    if (!dir_.isValid()) {
        return QStringLiteral("no temporary folder");
    }
    QString failure = makeMedia(songCount);
    if (failure.isEmpty()) {
        failure = startServer();
    }
    // The renderer is launched before the wait for the server, so the two slow starts overlap.
    if (failure.isEmpty()) {
        gmediarender_ = startRenderer(rendererName, rendererPort, rendererUdn, failure);
    }
    if (failure.isEmpty()) {
        failure = waitForServer(songCount);
    }
    if (failure.isEmpty()) {
        failure = waitForRenderer(*gmediarender_, rendererDescription(), renderer_);
    }
    return failure;
}

QString UpnpPeers::addRenderer(const QString& name, quint16 port, const QString& udn) {
    QString failure;
    auto process = startRenderer(name, port, udn, failure);
    if (!failure.isEmpty()) {
        return failure;
    }
    UpnpDevice device;
    failure = waitForRenderer(
        *process, QUrl(QStringLiteral("http://%1:%2/description.xml").arg(kPeerAddress).arg(port)),
        device);
    // Kept even when the wait failed, so that stop() ends the process in the usual way. A process
    // that could not be started was already dropped above.
    extraRenderers_.push_back(std::move(process));
    return failure;
}

QString UpnpPeers::makeMedia(int songCount) {
    // The folders "songs" and "long" become container titles in minidlna, and waitForServer looks
    // them up by exactly these names. The first song is made whatever the count, so songCount must
    // be at least 1 for the server's total to match.
    const QString songs = dir_.filePath(QStringLiteral("media/songs"));
    const MediaFixtures fixtures(songs);
    const QString first = fixtures.taggedMp3(QStringLiteral("s0000.mp3"), {});
    if (first.isEmpty()) {
        return QStringLiteral("ffmpeg made no MP3");
    }
    // One file copied: making each with ffmpeg would cost seconds.
    for (int i = 1; i < songCount; ++i) {
        // Numbers are padded to four digits: 7 gives s0007.mp3. QFile::copy does not overwrite, so
        // the folder must not hold these names already.
        if (!QFile::copy(first, QDir(songs).filePath(
                                    QStringLiteral("s%1.mp3").arg(i, 4, 10, QLatin1Char('0'))))) {
            return QStringLiteral("cannot copy the MP3");
        }
    }
    const MediaFixtures longFixtures(dir_.filePath(QStringLiteral("media/long")));
    // FLAC rather than Ogg Vorbis: GStreamer cannot seek in a streamed Ogg (it guesses the
    // length from the bitrate and lands seconds away from the target, or not at all).
    if (longFixtures
            .make(QStringLiteral("long.flac"),
                  {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=440:duration=20"), QStringLiteral("-c:a"),
                   QStringLiteral("flac")})
            .isEmpty()) {
        return QStringLiteral("ffmpeg made no FLAC");
    }
    return {};
}

QString UpnpPeers::startServer() {
    QDir(dir_.path()).mkpath(QStringLiteral("db"));
    QDir(dir_.path()).mkpath(QStringLiteral("log"));
    const QString conf = dir_.filePath(QStringLiteral("minidlna.conf"));
    QFile file(conf);
    // With inotify off the server does not watch for new files, so the media must be complete
    // before it starts. root_container=B puts the folder tree at the root, where waitForServer
    // searches. Each arg() call fills the lowest numbers left: the folders take %1 to %3, the port
    // %4, the name and id %5 and %6.
    const QString text =
        QStringLiteral("media_dir=%1\n"
                       "db_dir=%2\n"
                       "log_dir=%3\n"
                       "port=%4\n"
                       "network_interface=v0\n"
                       "inotify=no\n"
                       "root_container=B\n"
                       "friendly_name=%5\n"
                       "uuid=%6\n")
            .arg(dir_.filePath(QStringLiteral("media")), dir_.filePath(QStringLiteral("db")),
                 dir_.filePath(QStringLiteral("log")))
            .arg(serverPort)
            .arg(serverName, serverUdn.mid(5));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        return QStringLiteral("cannot write the minidlna configuration");
    }
    // Closing flushes the buffered text, so minidlnad finds the whole configuration when it reads
    // it.
    file.close();
    minidlna_ = std::make_unique<QProcess>();
    minidlna_->setProcessChannelMode(QProcess::MergedChannels);
    // -S keeps minidlnad in the foreground. If it detached itself, this QProcess would end, and
    // waitForServer would take that for a crash.
    minidlna_->start(QStringLiteral("minidlnad"),
                     {QStringLiteral("-f"), conf, QStringLiteral("-P"),
                      dir_.filePath(QStringLiteral("pid")), QStringLiteral("-S")});
    if (!minidlna_->waitForStarted()) {
        return QStringLiteral("cannot start minidlnad (is minidlna installed?): ") +
               minidlna_->errorString();
    }
    return {};
}

std::unique_ptr<QProcess> UpnpPeers::startRenderer(const QString& name, quint16 port,
                                                   const QString& udn, QString& failure) {
    // The process is returned even when it did not start, so callers must look at failure and not
    // at the pointer. On success failure is left as it was and has to come in empty.
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A plain fakesink would race through the stream; sync=true plays it in real time.
    process->start(QStringLiteral("gmediarender"),
                   {QStringLiteral("-I"), QStringLiteral("v0"), QStringLiteral("-p"),
                    QString::number(port), QStringLiteral("-u"), udn.mid(5), QStringLiteral("-f"),
                    name, QStringLiteral("--gstout-audiopipe=fakesink sync=true"),
                    QStringLiteral("--gstout-videopipe=fakesink sync=true"),
                    QStringLiteral("--logfile=stdout")});
    if (!process->waitForStarted()) {
        failure = QStringLiteral("cannot start gmediarender (is gmediarender installed?): ") +
                  process->errorString();
    }
    return process;
}

QString UpnpPeers::waitForServer(int songCount) {
    QElapsedTimer clock;
    clock.start();
    QString last;
    while (clock.elapsed() < kReadyMs) {
        // A program that quit will never answer, so its output is reported at once instead of
        // after 30 s.
        if (minidlna_->state() != QProcess::Running) {
            return QStringLiteral("minidlnad ended: ") + output(*minidlna_);
        }
        try {
            // The description is fetched until it succeeds once; later rounds reuse it and only
            // browse again.
            if (server_.udn.isEmpty()) {
                const auto devices = runTask(Upnp::describe(serverDescription()), kCallLimit);
                if (!devices.isEmpty()) {
                    server_ = devices[0];
                }
            }
            if (!server_.udn.isEmpty()) {
                const auto root = runTask(browseAll(server_, QStringLiteral("0")), kCallLimit);
                const auto songs = titled(root, QStringLiteral("songs"));
                const auto longFolder = titled(root, QStringLiteral("long"));
                if (songs && longFolder) {
                    const auto all = runTask(browseAll(server_, songs->id), kCallLimit);
                    const auto longOnes = runTask(browseAll(server_, longFolder->id), kCallLimit);
                    // The index grows while this loop runs: with 120 of 250 songs listed the round
                    // is only noted and repeated. The id and the long song are stored once both
                    // folders are complete, so tests never see a half-filled one.
                    if (all.size() == songCount && longOnes.size() == 1) {
                        songsId_ = songs->id;
                        long_ = longOnes[0];
                        return {};
                    }
                    last = QStringLiteral("%1 songs indexed").arg(all.size());
                }
            }
        } catch (const std::exception& error) {
            // Errors are expected while the server starts up. The latest is kept and shown only if
            // time runs out.
            last = QString::fromUtf8(error.what());
        }
        pause(milliseconds(100));
    }
    // Both texts go into one arg() call, so a percent sign and digit inside the error are not
    // taken for a placeholder.
    return QStringLiteral("minidlna was not ready in time (%1): %2").arg(last, output(*minidlna_));
}

QString UpnpPeers::waitForRenderer(QProcess& process, const QUrl& description, UpnpDevice& device) {
    QElapsedTimer clock;
    clock.start();
    QString last;
    while (clock.elapsed() < kReadyMs) {
        if (process.state() != QProcess::Running) {
            return QStringLiteral("gmediarender ended: ") + output(process);
        }
        try {
            if (device.udn.isEmpty()) {
                const auto devices = runTask(Upnp::describe(description), kCallLimit);
                if (!devices.isEmpty()) {
                    device = devices[0];
                }
            }
            if (device.avTransport) {
                // A description alone does not show that the renderer can be controlled, so an
                // action must succeed as well. Its answer is not used: returning without an
                // exception is the proof.
                runTask(Upnp::_call(
                            *device.avTransport, UpnpNames::action::getTransportInfo,
                            {{UpnpNames::argument::instanceId, UpnpNames::value::instanceZero}}),
                        kCallLimit);
                return {};
            }
        } catch (const std::exception& error) {
            last = QString::fromUtf8(error.what());
        }
        pause(milliseconds(100));
    }
    return QStringLiteral("gmediarender was not ready in time (%1): %2").arg(last, output(process));
}

QString UpnpPeers::rendererLog() const {
    // Empty when the main renderer was never created; renderers from addRenderer are not included.
    return gmediarender_ ? QString::fromUtf8(gmediarender_->readAll()) : QString();
}

QString UpnpPeers::stop() {
    QString failures;
    std::vector<QProcess*> processes{minidlna_.get(), gmediarender_.get()};
    for (const auto& extra : extraRenderers_) {
        processes.push_back(extra.get());
    }
    for (QProcess* process : processes) {
        // Passes over programs that were never created, failed to start or have already ended, so
        // stop() may be called at any stage of start().
        if (!process || process->state() == QProcess::NotRunning) {
            continue;
        }
        process->terminate();
        // Each program gets up to 10 s to end on its own before it is killed. The second wait
        // collects the killed process, so none is left running when its QProcess is deleted.
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished();
            failures += process->program() + QStringLiteral(" did not end on SIGTERM. ");
        } else if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
            // A crash or a non-zero exit code counts as a failure even though the process ended in
            // time; the last 2000 characters of its output go with it.
            failures += QStringLiteral("%1 exited with %2: %3 ")
                            .arg(process->program())
                            .arg(process->exitCode())
                            .arg(output(*process).right(2000));
        }
    }
    // With the processes gone, a second stop() finds nothing to do and returns an empty string.
    minidlna_.reset();
    gmediarender_.reset();
    extraRenderers_.clear();
    return failures;
}

} // namespace testing_support
