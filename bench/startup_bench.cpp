// Start-up to first frame: starts the real program with an empty library and preferences in a
// fresh home folder, and times from the process start to the first frame it shows.
// Usage: startup_bench PATH-TO-vexalune [RUNS] (needs a display: run under xvfb-run).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench PATH-TO-vexalune [RUNS]\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("VEXALUNE_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        bool seen = false;
        while (!seen && process.waitForReadyRead(10000)) {
            seen = process.readAll().contains("first-frame");
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        process.waitForFinished(5000);
        if (!seen) {
            std::fprintf(stderr, "run %d: no first frame\n", i);
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up to first frame, empty library (%d runs): min %.0f ms, median %.0f ms, "
                "max %.0f ms (goal: at most 400 ms)\n",
                runs, times.front(), times[times.size() / 2], times.back());
    return 0;
}
