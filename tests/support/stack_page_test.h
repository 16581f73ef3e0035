#pragma once

// The fixture of view tests that show a page as the first page of a window's stack, the
// navigator's host and the popup host beside it as in the program, on the software renderer:
// finding items by name, waiting until a popup or page came to rest, and what the QML engine
// warned of. UI thread.

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace testing_support {

class StackPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    // Ends the page, its window and its engine.
    void TearDown() override;

    // Lets queued work run.
    void settle(int rounds = 20);
    // The page (QML) as the stack's first page in a window of that size, once the window is
    // exposed (and active, when asked).
    void showPage(const QByteArray& page, QSize size, bool waitUntilActive);

    QQuickItem* find(const QString& name) const;
    // An item of that name once it shows with a width and `popupRest` has passed (popups fade
    // and pages move in: act once they rest).
    QQuickItem* waitFor(const QString& name);

    // Waits until no page of the stack moves: a stack takes no input while a page moves in.
    bool waitForStackRest();

    // A click at the item's centre.
    void clickCentre(QQuickItem* item);
    // Key presses of the text's characters into the window.
    void typeText(const QString& text);

    std::chrono::milliseconds popupRest{250};
    // What the QML engine warned of since showPage.
    QStringList warnings;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
};

} // namespace testing_support
