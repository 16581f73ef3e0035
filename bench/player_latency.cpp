// Open-to-first-frame, keyframe seek and exact seek latency of our player and video item, side by
// side with the mpv command-line player on the same local 1080p H.264 file in the same run.
// Needs an X server with OpenGL (run under xvfb-run) and the ffmpeg and mpv commands.
// Prints p50 and p95 over 20 runs of each measure, in milliseconds.
#include "app/platform/media_player.h"
#include "app/platform/mpv_video_item.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

using namespace std::chrono_literals;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

constexpr int runs = 20;

struct Figures {
    double p50 = 0;
    double p95 = 0;
};

Figures figures(std::vector<double> samples) {
    if (samples.empty()) {
        return {};
    }
    std::sort(samples.begin(), samples.end());
    auto at = [&samples](double q) {
        const auto index = static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
        return samples[std::min(index, samples.size() - 1)];
    };
    return {at(0.5), at(0.95)};
}

// Seek targets spread over the file, the same for both players.
std::vector<double> seekTargets(double duration) {
    QRandomGenerator random(42);
    std::vector<double> targets;
    for (int i = 0; i < runs; ++i) {
        targets.push_back(1.0 + random.generateDouble() * (duration - 2.0));
    }
    return targets;
}

QCoro::Task<void> run(MediaPlayer& player, QStringList args) {
    QCoro::Task<QVariant> command = player.command(args);
    co_await command;
}

// Our side: MediaPlayer drawing through MpvVideoItem in a window.
class OurPlayer {
public:
    OurPlayer() : m_player(MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = {}}) {
        m_window.resize(1280, 720);
        m_item = new MpvVideoItem(m_window.contentItem());
        m_item->setSize(QSizeF(1280, 720));
        m_item->setPlayer(&m_player);
        m_window.show();
    }

    // Milliseconds from the call until the first frame drawn after it completed.
    double timeToFrame(const std::function<QCoro::Task<void>()>& action) {
        QElapsedTimer clock;
        clock.start();
        runTask(action());
        const int before = m_item->framesRendered();
        if (!waitUntil([&] { return m_item->framesRendered() > before; }, 10s)) {
            std::fprintf(stderr, "no frame drawn\n");
        }
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    // Open to the first drawn frame, and open to the end of loading (libmpv's playback restart,
    // the point the mpv command's time ends at).
    std::pair<Figures, Figures> open(const QString& file) {
        timeToFrame([&] { return m_player.open(file); }); // warm-up: render context, caches
        std::vector<double> frames;
        std::vector<double> restarts;
        for (int i = 0; i < runs; ++i) {
            runTask(m_player.stop());
            QElapsedTimer clock;
            double restart = 0;
            const auto connection = QObject::connect(
                &m_player, &AbstractMediaPlayer::bufferingChanged, [&](bool buffering) {
                    if (!buffering && restart == 0) {
                        restart = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    }
                });
            clock.start();
            frames.push_back(timeToFrame([&] { return m_player.open(file); }));
            waitUntil([&] { return restart > 0; }, 10s);
            QObject::disconnect(connection);
            restarts.push_back(restart);
        }
        return {figures(frames), figures(restarts)};
    }

    Figures seek(const QString& file, const char* mode) {
        runTask(m_player.open(file, OpenOptions{.start = {}, .headers = {}, .play = false}));
        std::vector<double> samples;
        for (double target :
             seekTargets(static_cast<double>(m_player.state().duration.count()) / 1000.0)) {
            const QStringList args{QStringLiteral("seek"), QString::number(target, 'f', 3),
                                   QString::fromLatin1(mode)};
            samples.push_back(timeToFrame([&] { return run(m_player, args); }));
        }
        return figures(samples);
    }

private:
    MediaPlayer m_player;
    QQuickWindow m_window;
    MpvVideoItem* m_item = nullptr;
};

// The mpv command-line player, driven over its JSON IPC socket; its time is to the
// "playback-restart" event (the first frame is ready to show): compare it with ours to the same
// event, and to our first drawn frame.
class CommandLinePlayer {
public:
    bool start() {
        const QString socketPath = m_dir.filePath(QStringLiteral("mpv.sock"));
        m_process.start(QStringLiteral("mpv"),
                        {QStringLiteral("--no-config"), QStringLiteral("--idle=yes"),
                         QStringLiteral("--keep-open=yes"), QStringLiteral("--force-window=yes"),
                         QStringLiteral("--ao=null"), QStringLiteral("--hwdec=no"),
                         QStringLiteral("--geometry=1280x720"), QStringLiteral("--osc=no"),
                         QStringLiteral("--input-ipc-server=") + socketPath});
        if (!m_process.waitForStarted(5000)) {
            return false;
        }
        return waitUntil(
            [&] {
                m_socket.connectToServer(socketPath);
                return m_socket.waitForConnected(100);
            },
            10s);
    }
    ~CommandLinePlayer() {
        send({QStringLiteral("quit")});
        m_process.waitForFinished(5000);
    }

    double timeToRestart(const QStringList& command) {
        QElapsedTimer clock;
        clock.start();
        send(command);
        waitForEvent(QStringLiteral("playback-restart"));
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    Figures open(const QString& file) {
        const QStringList load{QStringLiteral("loadfile"), file, QStringLiteral("replace")};
        timeToRestart(load);
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            send({QStringLiteral("stop")});
            waitForEvent(QStringLiteral("idle"));
            samples.push_back(timeToRestart(load));
        }
        return figures(samples);
    }

    Figures seek(const QString& file, double duration, const char* mode) {
        timeToRestart({QStringLiteral("loadfile"), file, QStringLiteral("replace")});
        send({QStringLiteral("set"), QStringLiteral("pause"), QStringLiteral("yes")});
        std::vector<double> samples;
        for (double target : seekTargets(duration)) {
            samples.push_back(
                timeToRestart({QStringLiteral("seek"), QString::number(target, 'f', 3),
                               QString::fromLatin1(mode)}));
        }
        return figures(samples);
    }

private:
    void send(const QStringList& command) {
        QJsonObject message{{QStringLiteral("command"), QJsonArray::fromStringList(command)}};
        m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
    }
    void waitForEvent(const QString& name) {
        waitUntil(
            [&] {
                while (m_socket.canReadLine()) {
                    const QJsonObject event = QJsonDocument::fromJson(m_socket.readLine()).object();
                    if (event.value(QStringLiteral("event")).toString() == name) {
                        return true;
                    }
                }
                m_socket.waitForReadyRead(5);
                return false;
            },
            10s);
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QLocalSocket m_socket;
};

void row(const char* measure, Figures ours, Figures theirs) {
    std::printf("%-26s %10.1f %10.1f %12.1f %12.1f %8.2fx\n", measure, ours.p50, ours.p95,
                theirs.p50, theirs.p95, theirs.p50 > 0 ? ours.p50 / theirs.p50 : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    qputenv("VEXALUNE_MPV_AO", "null");

    const QString file = testing_support::PlayerMediaFixtures::instance().video1080p(10);
    if (file.isEmpty()) {
        return 1;
    }
    OurPlayer ours;
    const auto [ourOpen, ourRestart] = ours.open(file);
    const Figures ourKeyframe = ours.seek(file, "absolute+keyframes");
    const Figures ourExact = ours.seek(file, "absolute+exact");

    CommandLinePlayer mpv;
    if (!mpv.start()) {
        std::fprintf(stderr, "the mpv command could not be started\n");
        return 1;
    }
    const Figures theirOpen = mpv.open(file);
    const Figures theirKeyframe = mpv.seek(file, 10.0, "absolute+keyframes");
    const Figures theirExact = mpv.seek(file, 10.0, "absolute+exact");

    std::printf("1080p H.264, %d runs each, milliseconds\n", runs);
    std::printf("%-26s %10s %10s %12s %12s %9s\n", "measure", "ours p50", "ours p95", "mpv p50",
                "mpv p95", "ratio");
    row("open to first frame", ourOpen, theirOpen);
    row("open to playback restart", ourRestart, theirOpen);
    row("keyframe seek", ourKeyframe, theirKeyframe);
    row("exact seek", ourExact, theirExact);
    std::printf("goals: first frame under 150 ms and within 1.2x of mpv; keyframe seek under "
                "60 ms\n");
    return 0;
}
