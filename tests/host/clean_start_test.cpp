// The real program started on a display with an empty library and a fresh home: it shows its
// first frame, stays up a moment (deferred loads, the first animations), quits, and its log holds
// no QML or Qt Quick warning. Every message that goes through Qt's logging is tagged by the
// message pattern; lines without the tag (Mesa, the X server) and the platform plugin's own
// categories are not the program's and are let through.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr char kTag[] = "vexalune-log ";

// Warnings of categories that come from the display and the GL stack, not from our code.
bool platformNoise(const QString& category) {
    return category.startsWith(u"qt.qpa.") || category.startsWith(u"qt.glx") ||
           category.startsWith(u"qt.opengl");
}

// The lines of the log that are warnings of ours (QML, Qt Quick, JavaScript, the program).
QStringList warningsIn(const QByteArray& log) {
    static const QRegularExpression tagged(
        QStringLiteral("^%1(\\w+) ([^:]*): (.*)$").arg(QLatin1String(kTag)));
    static const QRegularExpression qmlLocation(QStringLiteral("\\.qml:\\d+"));
    QStringList found;
    for (const QByteArray& raw : log.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const QRegularExpressionMatch match = tagged.match(line);
        if (match.hasMatch()) {
            const QString type = match.captured(1);
            if (type != u"debug" && type != u"info" && !platformNoise(match.captured(2))) {
                found.append(line);
            }
        } else if (qmlLocation.match(line).hasMatch()) {
            // Printed past the message handler, but still about a QML file.
            found.append(line);
        }
    }
    return found;
}

TEST(CleanStartTest, EmptyLibraryStartsAndQuitsWithoutWarnings) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString videos = home.filePath(QStringLiteral("Videos"));
    ASSERT_TRUE(QDir().mkpath(videos));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_VIDEOS_DIR"), videos);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
               QStringLiteral("%1%{type} %{category}: %{message}").arg(QLatin1String(kTag)));
    // Under the sanitizers: waits still pending at the quit (the update offer's delay) keep
    // their coroutine frames, which the leak check would turn into a failed exit; this test is
    // about the log.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty()
                                                   ? QStringLiteral("detect_leaks=0")
                                                   : asan + QStringLiteral(":detect_leaks=0"));
    // Up a second and a half after the first frame, then a normal quit.
    env.insert(QStringLiteral("VEXALUNE_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1500"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(VEXALUNE_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ended = program.waitForFinished(90000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    const QByteArray log = program.readAll();
    ASSERT_TRUE(ended) << "the program did not quit; its log:\n" << log.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains("first-frame")) << log.toStdString();
    const QStringList warnings = warningsIn(log);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// The filter itself: a QML warning, a Qt Quick one without a file and one printed past the
// handler are caught; Mesa's lines and the platform plugin's are not.
TEST(CleanStartTest, LogFilterTellsWarningsFromPlatformNoise) {
    const QByteArray log =
        QByteArray(kTag) + "warning qml: qrc:/Vexalune/Mirandel.qml:12:5: TypeError: x\n" + kTag +
        "warning default: ShaderEffect: 'source' does not have a matching "
        "property\n" +
        "file:///tmp/A.qml:3: ReferenceError: y is not defined\n" + kTag +
        "warning qt.qpa.xcb: QXcbConnection: XCB error: 3 (BadWindow)\n" + kTag +
        "debug default: a debug line\n" + "MESA: error: ZINK: failed to choose pdev\n" +
        "glx: failed to create drisw screen\n";
    const QStringList warnings = warningsIn(log);
    ASSERT_EQ(warnings.size(), 3) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.at(0).contains(u"Mirandel.qml"));
    EXPECT_TRUE(warnings.at(1).contains(u"ShaderEffect"));
    EXPECT_TRUE(warnings.at(2).contains(u"A.qml"));
}

} // namespace
