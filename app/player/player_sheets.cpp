/*
 * Opens the player screen's sheets by QML file name and acts on what they answer. The openers
 * build a property map and await show(), which adds the screen, counts the open sheets and returns
 * the answer. A row chosen in the menu goes through act(), which opens the next sheet or calls the
 * screen. The object can go while a sheet is open, so an answer is acted on only if the AliveToken
 * taken beforehand still holds.
 */
#include "app/player/player_sheets.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/platform/abstract_media_player.h"
#include "app/player/bookmarks_sheet.h"
#include "app/player/format_playback_time.h"
#include "app/player/player_log.h"
#include "app/player/player_requests.h"
#include "app/player/player_screen_state.h"

#include <QColor>
#include <QQmlEngine>
#include <QUrl>

#include <memory>

using std::chrono::milliseconds;

namespace {

const QString kSheetFolder = QStringLiteral("qrc:/Vexalune/player/");

// Objects the sheet's QML binds to belong to C++; they are deleted after the popup, which is
// deleted later too, so no binding reads a deleted object.
template <class T> void handToQml(T* object) {
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
}

} // namespace

PlayerSheets::PlayerSheets(PlayerScreenState& screen, QObject* parent)
    : QObject(parent), m_screen(screen) {}

// A sheet that fails to show is logged and leaves the answer invalid, so callers cannot tell it
// from a dismissed one and need no handler of their own.
QCoro::Task<QVariant> PlayerSheets::show(QString file, QVariantMap properties, double maxHeight) {
    const async::AliveToken alive = m_alive.token();
    GlassSheetOptions options;
    options.backgroundColor = QColor::fromRgba(kSheetColor);
    options.isScrollControlled = true;
    options.maxHeightFraction = maxHeight;
    // Replaces an entry named "screen" if the caller passed one.
    properties.insert(QStringLiteral("screen"), QVariant::fromValue(&m_screen));
    ++m_open;
    Q_EMIT openSheetsChanged();
    QVariant answer;
    try {
        answer = co_await m_screen.services().showSheet(QUrl(kSheetFolder + file),
                                                        std::move(properties), options);
    } catch (const std::exception& error) {
        qCWarning(lcPlayerScreen) << "sheet not shown:" << error.what();
    }
    // The count goes down on failure as well as on closing, to match the increment above. With the
    // object gone, neither the count nor the signal may be touched, but the answer is local and
    // can still be returned.
    if (alive.alive()) {
        --m_open;
        Q_EMIT openSheetsChanged();
        // A closing popup leaves the focus nowhere: the keys work again without a click, once
        // no other sheet (one under it, or one that a row of the menu opened) holds it.
        if (!m_screen.sheetOpen()) {
            m_screen.reclaimKeys();
        }
    }
    co_return answer;
}

// A row can arrive in two ways: through the chosen signal while the menu is still closing, or as
// the sheet's answer. The shared flag lets just one of them act. If chosen(3) comes first, an
// answer of 3 is ignored afterwards; if no signal came, the answer is what starts row 3.
QCoro::Task<void> PlayerSheets::openMenu() {
    const async::AliveToken alive = m_alive.token();
    // The menu has no parent, so this coroutine has to delete it. It gets the volume as it is at
    // opening.
    auto* menu = new PlayerMenu(m_screen, m_screen.player().state().volume);
    handToQml(menu);
    // A row that leads elsewhere acts as soon as the menu is dismissed, while it slides away:
    // the next sheet comes at once rather than after the menu's closing.
    auto acted = std::make_shared<bool>(false);
    connect(menu, &PlayerMenu::chosen, this, [this, acted](int row) {
        if (!*acted && !m_screen.isDisposed()) {
            *acted = true;
            // A slot cannot await, and openMenu() is still waiting for the sheet to close, so the
            // action runs detached.
            async::detach(act(static_cast<PlayerMenu::Row>(row)), QStringLiteral("player menu"));
        }
    });
    QVariantMap properties{{QStringLiteral("menu"), QVariant::fromValue(menu)}};
    const QVariant answer =
        co_await show(QStringLiteral("PlayerMenuSheet.qml"), std::move(properties), kSheetHeight);
    // Between here and the deferred deletion the menu could still emit chosen; disconnecting stops
    // a second action. If this object has died, its connections went with it and the pointer must
    // not be used.
    if (alive.alive()) {
        menu->disconnect(this);
    }
    // Must come before the early return below, or a menu whose screen has closed would leak.
    menu->deleteLater();
    if (!alive.alive() || *acted || m_screen.isDisposed() || !answer.isValid()) {
        co_return;
    }
    bool isRow = false;
    const int row = answer.toInt(&isRow);
    if (isRow) {
        co_await act(static_cast<PlayerMenu::Row>(row));
    }
}

// Rows that open a sheet from here are awaited until it closes; the others call the screen or the
// controls and return at once. A row without a case does nothing.
QCoro::Task<void> PlayerSheets::act(PlayerMenu::Row row) {
    switch (row) {
    case PlayerMenu::Queue:
        co_await openQueueSheet();
        break;
    case PlayerMenu::AudioTrack:
        // With no controls present the row does nothing.
        if (PlayerControlsState* controls = m_screen.controls()) {
            controls->openAudioTrackSheet();
        }
        break;
    case PlayerMenu::PictureAndSync:
        co_await openPictureSheet();
        break;
    case PlayerMenu::Bookmarks:
        co_await openBookmarksSheet();
        break;
    case PlayerMenu::FindSubtitles:
        m_screen.findSubtitles();
        break;
    case PlayerMenu::ChooseSubtitle:
        m_screen.pickSubtitleFile();
        break;
    case PlayerMenu::Screenshot:
        m_screen.takeScreenshot();
        break;
    case PlayerMenu::SaveClip:
        m_screen.saveClip();
        break;
    case PlayerMenu::Cast:
        m_screen.startCast();
        break;
    case PlayerMenu::OpenWith:
        co_await openExternally();
        break;
    case PlayerMenu::SleepTimer:
        co_await openSleepSheet();
        break;
    case PlayerMenu::PictureInPicture:
        m_screen.enterPip();
        break;
    default:
        break;
    }
}

QCoro::Task<void> PlayerSheets::openSleepSheet() {
    QVariantMap properties{{QStringLiteral("sleep"), QVariant::fromValue(m_screen.sleepTimer())}};
    // Nothing of this object is read after the wait, so no token is taken. The answer is dropped.
    co_await show(QStringLiteral("SleepSheet.qml"), std::move(properties), kSheetHeight);
}

void PlayerSheets::openSleepSheetLater() {
    async::detach(openSleepSheet(), QStringLiteral("player sleep sheet"));
}

// With three items and the second one playing, the markers are "1", "" and "3": the playing row
// keeps its place in the numbering but shows no number.
QVariantList PlayerSheets::queueRows() const {
    QVariantList rows;
    const QList<PlayItem> queue = m_screen.queue();
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const PlayItem& item = queue.at(i);
        const bool current = i == m_screen.currentIndex();
        // A missing title is tested as an empty one, so the dereference is reached only when there
        // is text. A duration of zero or less leaves the time blank.
        rows.append(QVariantMap{
            {QStringLiteral("marker"), current ? QString() : QString::number(i + 1)},
            {QStringLiteral("current"), current},
            {QStringLiteral("title"), item.title().value_or(QString()).isEmpty()
                                          ? AppStrings::current().video()
                                          : *item.title()},
            {QStringLiteral("time"),
             item.duration().count() > 0 ? formatPlaybackTime(item.duration()) : QString()},
        });
    }
    return rows;
}

QCoro::Task<void> PlayerSheets::openQueueSheet() {
    const async::AliveToken alive = m_alive.token();
    // The rows are built once, before the sheet opens; later changes to the queue do not reach
    // them.
    QVariantMap properties{{QStringLiteral("rows"), queueRows()}};
    const QVariant answer =
        co_await show(QStringLiteral("QueueSheet.qml"), std::move(properties), kListSheetHeight);
    bool isIndex = false;
    // toInt() gives 0 for a dismissed sheet too. Without the flag, closing the sheet would jump to
    // item 0.
    const int index = answer.toInt(&isIndex);
    if (alive.alive() && isIndex && !m_screen.isDisposed()) {
        m_screen.jumpTo(index);
    }
}

QCoro::Task<void> PlayerSheets::openBookmarksSheet() {
    const std::optional<QString> key = m_screen.recentKey();
    if (!key) {
        co_return; // a stream or an opened file keeps no bookmarks
    }
    const async::AliveToken alive = m_alive.token();
    auto* bookmarks = new BookmarksSheet(*key, m_screen.player());
    handToQml(bookmarks);
    co_await bookmarks->reload();
    QVariantMap properties{{QStringLiteral("bookmarks"), QVariant::fromValue(bookmarks)}};
    const QVariant answer = co_await show(QStringLiteral("BookmarksSheet.qml"),
                                          std::move(properties), kListSheetHeight);
    // Runs whether or not the screen is still there, since the object has no parent to delete it.
    bookmarks->deleteLater();
    bool isPosition = false;
    // The answer is in milliseconds and loses its fraction in the cast: 61500.7 seeks to 61500.
    // The flag keeps a dismissal, which also converts to 0, from seeking to the start.
    const double position = answer.toDouble(&isPosition);
    if (alive.alive() && isPosition && !m_screen.isDisposed()) {
        player_requests::fireAndForget(
            m_screen.player().seek(milliseconds(static_cast<qint64>(position))), "bookmark seek");
    }
}

QCoro::Task<void> PlayerSheets::openPictureSheet() {
    QVariantMap properties{{QStringLiteral("picture"), QVariant::fromValue(m_screen.picture())}};
    co_await show(QStringLiteral("PictureSheet.qml"), std::move(properties), kSheetHeight);
}

QCoro::Task<void> PlayerSheets::openExternally() {
    const async::AliveToken alive = m_alive.token();
    // Copied before the pause, so the item handed over is the one current at the request even if
    // the screen moves on during the wait.
    const PlayItem item = m_screen.currentItem();
    try {
        co_await m_screen.player().pause();
    } catch (const std::exception&) {
        // Opened elsewhere all the same.
    }
    // The token is asked first: m_screen may be read only while this object lives.
    if (!alive.alive() || m_screen.isDisposed()) {
        co_return;
    }
    bool opened = false;
    try {
        opened = co_await m_screen.services().openExternally(item);
    } catch (const std::exception&) {
        opened = false;
    }
    // Asked again because the second wait may have outlived the screen. A refusal and an exception
    // both end in the same message.
    if (!opened && alive.alive() && !m_screen.isDisposed()) {
        m_screen.showMessage(AppStrings::current().couldntOpenVideo());
    }
}
