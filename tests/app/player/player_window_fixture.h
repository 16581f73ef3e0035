#pragma once

// The player page in a window (software renderer), over the player screen's fixture: the page
// as the program lays it out, with the popup host beside it and real sheets, found by object
// name and clicked at the centre of its items. Tests that watch QML's warnings fail on any the
// page raised (an uncaught error in a binding or handler). UI thread.

#include "tests/app/player/player_screen_fixture.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSize>

#include <chrono>
#include <memory>

namespace player_test {

class PlayerWindowTest : public PlayerScreenTest {
protected:
    // Shares the screen's services with real sheets; a test that changes them shares them again.
    void SetUp() override;
    void TearDown() override;

    // The screen's services, its sheets the real ones.
    PlayerScreenServices windowServices();
    // The services of the screens QML makes from here on.
    void share(const PlayerScreenServices& shared);

    // The player page for the items, from the start index on, in a window of windowSize, once
    // the window is active.
    void show(const QList<PlayItem>& items, int start = 0);

    QQuickItem* find(const QString& name) const;
    // An item of that name that is visible.
    bool shows(const QString& name) const;
    // An item of that name once it shows with a size and its sheet came to rest (null: none).
    QQuickItem* waitFor(const QString& name,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void click(QQuickItem* item);
    void click(const QString& name);
    // Scrolls the list that holds the item until the item lies inside the window.
    void scrollTo(QQuickItem* item);
    // The menu's "Cast to TV", once the cast device picker shows.
    void openCastPicker();

    // Set before SetUp: whether a QML warning fails the test.
    bool failOnQmlWarnings = true;
    // Set before show: the window's size.
    QSize windowSize{800, 600};

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    // The player page inside root.
    QQuickItem* page = nullptr;
    // The page's requests to close (no page stack holds it here).
    std::unique_ptr<QSignalSpy> closeRequests;
    PlayerScreenState* state = nullptr;
};

} // namespace player_test
