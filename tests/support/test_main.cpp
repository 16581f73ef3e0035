// The one GoogleTest main: every test runs with a Qt application object and an event loop.
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

int main(int argc, char** argv) {
    // Listing the tests (CTest's discovery) and runs without an X server need no display.
    const bool listing = argc > 1 && std::strcmp(argv[1], "--gtest_list_tests") == 0;
    if (listing || (qEnvironmentVariableIsEmpty("DISPLAY") &&
                    qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Tests never touch the user's real folders and settings.
    QStandardPaths::setTestModeEnabled(true);
    // Tests play no sound: libmpv cores get the null audio output unless a test run says else.
    if (!qEnvironmentVariableIsSet("VEXALUNE_MPV_AO")) {
        qputenv("VEXALUNE_MPV_AO", "null");
    }
    QGuiApplication app(argc, argv);
    // libmpv refuses any numeric locale but "C"; Qt sets the user's locale above.
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
