// Start-up to first frame: starts the real program with an empty library and preferences in a
// fresh home folder, and times from the process start to the first frame it shows. In the same
// run, taking turns with it, the floor: this same executable as a bare Qt Quick program (one
// window of the program's size and colour, one rectangle, the OpenGL renderer the program asks
// for), timed the same way. Prints both and the ratio of ours to the floor: first for a start in
// a fresh home (Qt's cache of compiled shader programs empty; Mesa's own shader cache is the
// machine's, which Mesa keeps in the user's home from the password database), then for a later
// start, where each program keeps the caches of an untimed start before, Qt's and Mesa's, as
// every start after the first finds them; the library and preferences are new each time.
// Usage: startup_bench PATH-TO-vexalune [RUNS] (needs a display: run under xvfb-run).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char kBareFlag[] = "--bare-quick-window";

// The floor program: what any Qt Quick program pays before its first frame.
int runBare(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setColor(QColor(0x10, 0x10, 0x14));
    view.setGeometry(10, 10, 1280, 760);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &app,
        [] {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        },
        Qt::SingleShotConnection);
    view.setSource(QUrl(QStringLiteral("qrc:/startup_bench/BareWindow.qml")));
    view.show();
    return app.exec();
}

// Milliseconds from the start of the process to its "first-frame" line; negative when none came.
// A `cacheFolder` is the caches' folder kept across starts; without one the home's is new.
double timeToFirstFrame(const QString& program, const QStringList& arguments,
                        const QString& cacheFolder = {}) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    if (!cacheFolder.isEmpty()) {
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheFolder);
    } else {
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
    }
    env.insert(QStringLiteral("VEXALUNE_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    bool seen = false;
    while (!seen && process.waitForReadyRead(10000)) {
        seen = process.readAll().contains("first-frame");
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    process.waitForFinished(5000);
    return seen ? ms : -1;
}

struct Summary {
    double min = 0;
    double median = 0;
    double max = 0;
};

Summary summary(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2], times.back()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kBareFlag) == 0) {
        return runBare(argc, argv);
    }
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench PATH-TO-vexalune [RUNS]\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    const QString bareProgram = QCoreApplication::applicationFilePath();
    const QStringList bareArguments{QLatin1String(kBareFlag)};
    // Each program's caches of a start before; filled by an untimed start of each.
    QTemporaryDir ourCaches;
    QTemporaryDir bareCaches;
    if (timeToFirstFrame(program, {}, ourCaches.path()) < 0 ||
        timeToFirstFrame(bareProgram, bareArguments, bareCaches.path()) < 0) {
        std::fprintf(stderr, "no first frame in the start that fills the caches\n");
        return 1;
    }
    struct Series {
        const char* title;
        std::vector<double> ours;
        std::vector<double> floor;
    };
    Series first{"fresh home (Qt's shader cache empty)", {}, {}};
    Series later{"later start (Qt's and Mesa's shader caches of a start before)", {}, {}};
    for (int i = 0; i < runs; ++i) {
        const double times[] = {
            timeToFirstFrame(program, {}),
            timeToFirstFrame(bareProgram, bareArguments),
            timeToFirstFrame(program, {}, ourCaches.path()),
            timeToFirstFrame(bareProgram, bareArguments, bareCaches.path()),
        };
        for (const double time : times) {
            if (time < 0) {
                std::fprintf(stderr, "run %d: a start showed no first frame\n", i);
                return 1;
            }
        }
        first.ours.push_back(times[0]);
        first.floor.push_back(times[1]);
        later.ours.push_back(times[2]);
        later.floor.push_back(times[3]);
    }
    std::printf("start-up to first frame, empty library (%d runs each, alternating):\n", runs);
    for (const Series* series : {&first, &later}) {
        const Summary a = summary(series->ours);
        const Summary b = summary(series->floor);
        std::printf("  %s:\n", series->title);
        std::printf("    Vexalune                 min %5.0f ms  median %5.0f ms  max %5.0f ms\n",
                    a.min, a.median, a.max);
        std::printf("    floor: bare Qt Quick     min %5.0f ms  median %5.0f ms  max %5.0f ms\n",
                    b.min, b.median, b.max);
        std::printf("    ours / floor: %.2fx (goal: at most 1.5x)\n", a.median / b.median);
    }
    return 0;
}
