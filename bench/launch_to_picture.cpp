// Launch to picture: starts each player on the same generated clip (one solid colour, 1080p
// H.264, 30 s, no sound) with a fresh home and runtime folder, and times from the process start
// until that colour covers fixed points of the screen, read from the root window with xcb
// (GetImage, polled every 2 ms). The players take turns, run after run; per player it prints the
// median, min and max, the ratio of ours to each peer, and the resident memory (VmRSS) and thread
// count 5 s after the picture, paused by a Space key (xdotool) where that is installed.
// The peers come from scripts/install-bench-peers.sh. Run it under xvfb-run from the release build:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/launch_to_picture
//       build/release/host/vexalune [runs, default 10] [--only name,name] [--4k-hevc10]
//       [--slow-path] [--kept-caches]
// --4k-hevc10 makes the clip 3840x2160 HEVC Main 10 (10 s). --slow-path hands every player a
// named pipe instead of the file (Matroska, which needs no seeking), fed only 3 s after the
// player opens it and then at 256 KB/s, as a sleeping disk or a slow mount would; it also times
// our window's first frame and, taking turns, an empty start's, so our UI can be held to the
// empty start while the file is slow. --kept-caches gives each player a cache folder
// (XDG_CACHE_HOME, where Mesa and Qt keep their compiled shaders) kept across its runs and filled
// by an untimed launch first, as a user's later launches find it; the home is still fresh.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The clip's colour and how far a read pixel may stray from it (YUV 4:2:0 and back, scaling,
// and the players' choice of colour matrix: mpv without a configuration draws 208,41,145, the
// others 221,63,147).
constexpr int kRed = 0xD0;
constexpr int kGreen = 0x28;
constexpr int kBlue = 0x90;
constexpr int kTolerance = 32;
constexpr auto kGiveUp = std::chrono::seconds(30);
constexpr auto kMemoryAfter = std::chrono::seconds(5);

constexpr auto kSlowFirstByte = std::chrono::seconds(3);
constexpr int kSlowBytesPerSecond = 256 * 1024;

struct Player {
    std::string name;
    QString program;
    QStringList arguments;    // the clip is appended
    std::string skipped;      // why it does not run, when it does not
    bool ours = false;        // prints "first-frame" when asked (VEXALUNE_QUIT_AFTER_FIRST_FRAME)
    bool withoutFile = false; // an empty start, timed to its first frame only
    std::vector<double> times;
    std::vector<double> firstFrames; // ours: to the window's first frame
    std::vector<double> rssMb;
    std::vector<int> threads;
    int failures = 0;
};

// The screen points that the clip's colour must cover, on a 1920x1080 screen without a window
// manager: inside the video area of every player's first window (mpv places its window at
// 640,300; the others at the top left, with their bars around the video), in the band that
// players keep clear of their control bars and scrims, right of our play controls.
struct Screen {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    std::vector<std::pair<int, int>> points{
        {880, 340}, {1100, 340}, {880, 450}, {1100, 450}, {990, 395}};

    bool open() {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            return false;
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        return true;
    }
    ~Screen() {
        if (connection) {
            xcb_disconnect(connection);
        }
    }

    // How many of the points show the colour now (every request sent before the first reply is
    // read, so one poll is one round trip).
    int covered() {
        std::vector<xcb_get_image_cookie_t> cookies;
        for (const auto& [x, y] : points) {
            cookies.push_back(xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                            static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1,
                                            ~0u));
        }
        int count = 0;
        for (auto cookie : cookies) {
            xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr);
            if (!reply) {
                continue;
            }
            const uint8_t* data = xcb_get_image_data(reply);
            // 24-bit depth in 32-bit pixels, little-endian: blue, green, red.
            if (xcb_get_image_data_length(reply) >= 3 && std::abs(data[2] - kRed) <= kTolerance &&
                std::abs(data[1] - kGreen) <= kTolerance &&
                std::abs(data[0] - kBlue) <= kTolerance) {
                ++count;
            }
            std::free(reply);
        }
        return count;
    }
};

struct ClipKind {
    bool hevc10At4k = false;
    bool matroska = false; // for a pipe: no seeking to find the index
};

std::optional<QString> makeClip(const QString& folder, ClipKind kind) {
    const QString path = QDir(folder).filePath(kind.matroska ? QStringLiteral("solid.mkv")
                                                             : QStringLiteral("solid.mp4"));
    const QString colour =
        QStringLiteral("color=c=0x%1%2%3:s=%4:r=30:d=%5")
            .arg(kRed, 2, 16, QLatin1Char('0'))
            .arg(kGreen, 2, 16, QLatin1Char('0'))
            .arg(kBlue, 2, 16, QLatin1Char('0'))
            .arg(kind.hevc10At4k ? QStringLiteral("3840x2160") : QStringLiteral("1920x1080"))
            .arg(kind.hevc10At4k ? 10 : 30);
    QStringList arguments{QStringLiteral("-v"),    QStringLiteral("error"), QStringLiteral("-f"),
                          QStringLiteral("lavfi"), QStringLiteral("-i"),    colour};
    if (kind.hevc10At4k) {
        arguments << QStringLiteral("-c:v") << QStringLiteral("libx265")
                  << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p10le")
                  << QStringLiteral("-x265-params") << QStringLiteral("log-level=error:keyint=60");
    } else {
        arguments << QStringLiteral("-c:v") << QStringLiteral("libx264")
                  << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-g")
                  << QStringLiteral("60");
    }
    arguments << QStringLiteral("-y") << path;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAll().constData());
        return std::nullopt;
    }
    return path;
}

// The VmRSS (MB) and thread count of a running process.
std::pair<double, int> memoryOf(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    double rss = -1;
    int threads = -1;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
            } else if (line.startsWith("Threads:")) {
                threads = line.mid(8).trimmed().toInt();
            }
        }
    }
    return {rss, threads};
}

bool exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < deadline) {
        if (exited(pid)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Feeds a file into a named pipe as a slow source would: waits for the reader, then for
// kSlowFirstByte, then writes at kSlowBytesPerSecond. Ends with the file, the reader's end, or
// `stop`.
void feedSlowly(const std::string& pipe, const std::string& file, const std::atomic<bool>& stop) {
    int out = -1;
    while (!stop && out < 0) {
        out = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); // ENXIO until a reader opens it
        if (out < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (out < 0) {
        return;
    }
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) & ~O_NONBLOCK);
    const auto firstByte = Clock::now() + kSlowFirstByte;
    while (!stop && Clock::now() < firstByte) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QFile source(QString::fromStdString(file));
    if (source.open(QIODevice::ReadOnly)) {
        constexpr int kChunk = 16 * 1024;
        const auto pause = std::chrono::microseconds(1'000'000LL * kChunk / kSlowBytesPerSecond);
        while (!stop) {
            const QByteArray chunk = source.read(kChunk);
            if (chunk.isEmpty() || ::write(out, chunk.constData(), size_t(chunk.size())) < 0) {
                break; // the end, or the reader went (EPIPE)
            }
            std::this_thread::sleep_for(pause);
        }
    }
    ::close(out);
}

bool printedFirstFrame(const std::string& log) {
    QFile output(QString::fromStdString(log));
    return output.open(QIODevice::ReadOnly) && output.readAll().contains("first-frame\n");
}

// One launch: from the start of the process to the picture (and for ours, when asked, to the
// window's first frame); the memory 5 s after the picture. With `slow` the player gets a pipe
// fed slowly with the clip.
// cacheFolder: the player's kept XDG_CACHE_HOME, or empty for one in the fresh home.
void runOnce(Player& player, const QString& clip, Screen& screen, bool canPause, bool slow,
             const QString& cacheFolder) {
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::vector<std::string> environment;
    const std::vector<std::string> replaced{
        "HOME=",           "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
        "XDG_CACHE_HOME=", "XDG_STATE_HOME=",  "XDG_RUNTIME_DIR="};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (std::none_of(replaced.begin(), replaced.end(),
                         [&](const std::string& name) { return text.rfind(name, 0) == 0; })) {
            environment.push_back(text);
        }
    }
    const std::string base = home.path().toStdString();
    environment.push_back("HOME=" + base);
    environment.push_back("XDG_CONFIG_HOME=" + base + "/config");
    environment.push_back("XDG_DATA_HOME=" + base + "/data");
    environment.push_back("XDG_CACHE_HOME=" +
                          (cacheFolder.isEmpty() ? base + "/cache" : cacheFolder.toStdString()));
    environment.push_back("XDG_STATE_HOME=" + base + "/state");
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.toStdString());
    const bool timeFirstFrame = player.ours && (slow || player.withoutFile);
    if (timeFirstFrame) {
        // Prints "first-frame" at the window's first frame; the quit it asks for comes later
        // than the run ends.
        environment.push_back("VEXALUNE_QUIT_AFTER_FIRST_FRAME=600000");
    }

    std::vector<std::string> argv{player.program.toStdString()};
    for (const QString& argument : player.arguments) {
        argv.push_back(argument.toStdString());
    }
    std::atomic<bool> stopFeeding{false};
    std::thread feeder;
    if (!player.withoutFile) {
        if (slow) {
            const std::string pipe = base + "/slow.mkv";
            mkfifo(pipe.c_str(), 0600);
            feeder = std::thread(feedSlowly, pipe, clip.toStdString(), std::cref(stopFeeding));
            argv.push_back(pipe);
        } else {
            argv.push_back(clip.toStdString());
        }
    }
    const auto endFeeding = qScopeGuard([&] {
        stopFeeding = true;
        if (feeder.joinable()) {
            feeder.join();
        }
    });
    std::vector<char*> argPointers;
    for (auto& argument : argv) {
        argPointers.push_back(argument.data());
    }
    argPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (auto& entry : environment) {
        envPointers.push_back(entry.data());
    }
    envPointers.push_back(nullptr);
    const std::string log = base + "/output.log";

    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::fopen(log.c_str(), "w");
        if (out) {
            dup2(fileno(out), STDOUT_FILENO);
            dup2(fileno(out), STDERR_FILENO);
        }
        execve(argPointers[0], argPointers.data(), envPointers.data());
        _exit(127);
    }
    if (pid < 0) {
        ++player.failures;
        return;
    }

    const int points = static_cast<int>(screen.points.size());
    std::optional<Clock::time_point> shown;
    std::optional<Clock::time_point> firstFrame;
    bool ended = false;
    while (Clock::now() - started < kGiveUp) {
        if (timeFirstFrame && !firstFrame && printedFirstFrame(log)) {
            firstFrame = Clock::now();
            if (player.withoutFile) {
                player.firstFrames.push_back(msBetween(started, *firstFrame));
                stop(pid);
                return;
            }
        }
        if (!player.withoutFile && screen.covered() == points) {
            shown = Clock::now();
            break;
        }
        if (exited(pid)) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!shown) {
        ++player.failures;
        std::fprintf(stderr, "%s: no picture (%s, %d of %d points); its output:\n",
                     player.name.c_str(), ended ? "it ended" : "timed out", screen.covered(),
                     points);
        QFile output(QString::fromStdString(log));
        if (output.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s\n", output.readAll().right(2000).constData());
        }
        if (!ended) {
            stop(pid);
        }
        return;
    }
    player.times.push_back(msBetween(started, *shown));
    if (firstFrame) {
        player.firstFrames.push_back(msBetween(started, *firstFrame));
    }

    if (canPause) {
        // The pointer over the video: without a window manager the keyboard follows it.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("1000"),
                           QStringLiteral("600"), QStringLiteral("key"), QStringLiteral("space")});
    }
    std::this_thread::sleep_until(*shown + kMemoryAfter);
    if (!exited(pid)) {
        const auto [rss, threads] = memoryOf(pid);
        player.rssMb.push_back(rss);
        player.threads.push_back(threads);
        stop(pid);
    }
    // The window is gone before the next player starts.
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (screen.covered() > 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

template <class T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: launch_to_picture PATH-TO-vexalune [runs] [--only a,b] "
                             "[--4k-hevc10] [--slow-path] [--kept-caches]\n");
        return 2;
    }
    int runs = 10;
    QStringList only;
    ClipKind kind;
    bool slow = false;
    bool keptCaches = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]).split(u',');
        } else if (std::strcmp(argv[i], "--4k-hevc10") == 0) {
            kind.hevc10At4k = true;
        } else if (std::strcmp(argv[i], "--kept-caches") == 0) {
            keptCaches = true;
        } else if (std::strcmp(argv[i], "--slow-path") == 0) {
            slow = true;
            kind.matroska = true;
        } else {
            runs = std::max(1, std::atoi(argv[i]));
        }
    }
    // A feeder's write to a pipe whose reader went must fail, not end the benchmark.
    signal(SIGPIPE, SIG_IGN);

    Screen screen;
    if (!screen.open()) {
        std::fprintf(stderr, "no X display (run under xvfb-run)\n");
        return 2;
    }
    QTemporaryDir folder;
    const std::optional<QString> clip = makeClip(folder.path(), kind);
    if (!clip) {
        return 1;
    }

    std::vector<Player> players;
    Player vexalune;
    vexalune.name = "Vexalune";
    vexalune.program = QFile::decodeName(argv[1]);
    vexalune.ours = true;
    players.push_back(vexalune);
    Player emptyStart = vexalune;
    emptyStart.name = "Vexalune no file";
    emptyStart.withoutFile = true;
    if (!slow) {
        emptyStart.skipped = "only with --slow-path";
    }
    players.push_back(std::move(emptyStart));
    const auto peer = [&](std::string name, const QString& command, QStringList arguments) {
        Player player;
        player.name = std::move(name);
        player.arguments = std::move(arguments);
        player.program = QStandardPaths::findExecutable(command);
        if (player.program.isEmpty()) {
            player.skipped = "not installed (scripts/install-bench-peers.sh)";
        }
        players.push_back(std::move(player));
    };
    peer("mpv --no-config", QStringLiteral("mpv"), {QStringLiteral("--no-config")});
    peer("Haruna", QStringLiteral("haruna"), {});
    peer("Celluloid", QStringLiteral("celluloid"), {});
    peer("VLC", QStringLiteral("vlc"), {});
    if (geteuid() == 0) {
        players.back().skipped = "VLC refuses to run as root";
    }
    for (Player& player : players) {
        if (!only.isEmpty() && player.skipped.empty() &&
            !only.contains(QString::fromStdString(player.name).split(u' ').first(),
                           Qt::CaseInsensitive)) {
            player.skipped = "left out by --only";
        }
    }
    const bool canPause = !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    if (screen.covered() > 0) {
        std::fprintf(stderr, "the screen already shows the clip's colour\n");
        return 1;
    }

    const auto cacheFolderOf = [&](const Player& player) {
        return keptCaches ? folder.filePath(QStringLiteral("cache-") +
                                            QString::fromStdString(player.name).replace(u' ', u'-'))
                          : QString();
    };
    if (keptCaches) {
        for (const Player& player : players) {
            if (player.skipped.empty()) {
                Player untimed = player;
                runOnce(untimed, *clip, screen, canPause, slow, cacheFolderOf(player));
            }
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (Player& player : players) {
            if (player.skipped.empty()) {
                runOnce(player, *clip, screen, canPause, slow, cacheFolderOf(player));
            }
        }
        std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
    }

    std::printf("launch with a file (%s%s) to its first picture on screen, fresh home%s (%d "
                "runs each, players alternating); memory 5 s after the picture, %s\n",
                kind.hevc10At4k ? "3840x2160 HEVC Main 10" : "1920x1080 H.264",
                slow ? ", through a pipe fed 3 s late at 256 KB/s" : "",
                keptCaches ? " with the shader caches of a launch before" : "", runs,
                canPause ? "paused" : "playing (no xdotool to pause it)");
    std::printf("%-16s %9s %9s %9s %12s %10s %8s\n", "player", "median ms", "min ms", "max ms",
                "ours/theirs", "VmRSS MB", "threads");
    const double ours = median(players.front().times);
    for (const Player& player : players) {
        if (!player.skipped.empty()) {
            std::printf("%-16s skipped: %s\n", player.name.c_str(), player.skipped.c_str());
            continue;
        }
        if (player.withoutFile) {
            continue; // its first frame is in the lines below
        }
        if (player.times.empty()) {
            std::printf("%-16s no picture in %d runs\n", player.name.c_str(), runs);
            continue;
        }
        const double theirs = median(player.times);
        std::printf("%-16s %9.0f %9.0f %9.0f %12.2f %10.0f %8d", player.name.c_str(), theirs,
                    *std::min_element(player.times.begin(), player.times.end()),
                    *std::max_element(player.times.begin(), player.times.end()),
                    ours > 0 ? ours / theirs : 0.0, median(player.rssMb), median(player.threads));
        if (player.failures > 0) {
            std::printf("  (%d runs without a picture)", player.failures);
        }
        std::printf("\n");
    }
    if (slow) {
        const std::vector<double>& withFile = players.at(0).firstFrames;
        const std::vector<double>& empty = players.at(1).firstFrames;
        if (!withFile.empty() && !empty.empty()) {
            std::printf("our window's first frame: with the slow file %.0f ms (%.0f-%.0f), empty "
                        "start %.0f ms (%.0f-%.0f), ratio %.2f (goal: within the empty start)\n",
                        median(withFile), *std::min_element(withFile.begin(), withFile.end()),
                        *std::max_element(withFile.begin(), withFile.end()), median(empty),
                        *std::min_element(empty.begin(), empty.end()),
                        *std::max_element(empty.begin(), empty.end()),
                        median(withFile) / median(empty));
        }
    }
    return 0;
}
