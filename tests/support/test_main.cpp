// The one GoogleTest main: every test runs with a Qt application object and an event loop.
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // Tests never touch the user's real folders and settings.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    // libmpv refuses any numeric locale but "C"; Qt sets the user's locale above.
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
