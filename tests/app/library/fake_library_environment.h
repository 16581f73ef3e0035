/*
 * Serves the home screen from public fields, so that a test can drive it without real stores,
 * dialogs or pages. A load reads the fields of one Library value, and several of the saving calls
 * write back to it, so a later load sees what the screen changed. Other calls only add to a record
 * that the test compares afterwards. Gates let a test hold a load, the launch picture or a player
 * page halfway and look at the screen in between. A small separate object plays the music section
 * for back handling.
 */
#pragma once

// A home-screen environment whose answers the test sets: the library to load (optionally held
// at a gate per load, or failing), the stores' answers, the answers of the questions and video
// actions, a clock the test moves, and records of the changes, messages, pages and items the
// screen asked for.

#include "app/library/actions/video_actions.h"
#include "app/library/home/library_screen_environment.h"

#include "support/gate.h"

#include <QList>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

namespace home_testing {

// QCoro moves a returned lvalue out of its object: members are returned as copies.
template <class T> T copy(const T& value) {
    // The result is a new temporary, so co_return moves from that and the field keeps its value
    // for the next call.
    return value;
}

// The defaults describe a desktop with permission granted, an empty library, and pickers and name
// prompts closed without an answer, so a test sets only what it is about.
class FakeLibraryEnvironment final : public LibraryScreenEnvironment {
public:
    // What one load answers.
    struct Library {
        QList<MediaAssetPtr> videos;
        QList<MediaFolderPtr> folders;
        Sizes sizes;
        QList<RecentEntry> recents;
        QSet<QString> hiddenFolderIds;
        QSet<QString> hiddenAssetIds;
        QSet<QString> favorites;
        QList<Playlist> playlists;
        QStringList created;
        QHash<QString, QString> folderPaths;
        LibrarySortOrder sortOrder = LibrarySortOrder::dateNewest;
    };

    Library library;
    bool permission = true;
    // Gates the next loads wait at in allVideos(), one per load in start order; loads beyond
    // them do not wait.
    std::deque<std::shared_ptr<testing_support::Gate>> loadGates;
    // The videos of the loads that wait at those gates, in the same order.
    std::deque<QList<MediaAssetPtr>> gatedVideos;
    bool failVideos = false;
    int loads = 0;

    QDateTime clock = QDateTime::fromSecsSinceEpoch(1700000000);
    bool desktop = true;
    bool uiTestSet = false;
    bool viewListMode = false;
    int viewGridColumns = 0;

    std::optional<PlayItem> launchItem;
    // The launch item's first picture: shown when the gate opens (open unless a test closes it
    // by putting a new gate here).
    std::shared_ptr<testing_support::Gate> launchPicture = [] {
        auto gate = std::make_shared<testing_support::Gate>();
        gate->open();
        return gate;
    }();
    // playItems opens the pages as the program does (through the navigator) besides recording.
    bool openPlayerPages = false;
    // Otherwise, when set, the played item's page stays open until this gate opens.
    std::shared_ptr<testing_support::Gate> pageOpen;
    // The listener most recently passed to subscribeOpened(). A test calls it to act as if an item
    // had just been opened from outside the screen.
    std::function<void(const PlayItem&)> openedListener;
    int subscriptions = 0;
    QList<std::pair<QString, std::optional<QString>>> streamsRecorded;

    int popsToRoot = 0;
    bool homeTop = true;
    // playItems() fills items and playVideos() fills videos; the list that stays empty tells which
    // of the two was called.
    struct Played {
        QList<PlayItem> items;
        QList<MediaAssetPtr> videos;
        int index = 0;
        PlayOptions options;
    };
    QList<Played> played;
    int settingsOpened = 0;
    std::optional<QVariant> update;
    int updateChecks = 0;
    QList<QVariant> updatesShown;

    QCoro::Task<bool> requestPermission() override { co_return copy(permission); }
    QCoro::Task<LibrarySortOrder> sortOrder() override {
        // A load is counted by its question for the sort order, so any other call of sortOrder()
        // raises the count too.
        ++loads;
        co_return copy(library.sortOrder);
    }
    QCoro::Task<Sizes> videoSizes() override { co_return copy(library.sizes); }
    QCoro::Task<QList<MediaAssetPtr>> allVideos() override {
        // Gate and answer are taken out of their queues before the first wait, so overlapping
        // loads are matched to them in start order, whichever gate opens first. The local pointer
        // also keeps the gate alive once it has left the queue.
        std::shared_ptr<testing_support::Gate> gate;
        std::optional<QList<MediaAssetPtr>> answer;
        if (!loadGates.empty()) {
            gate = loadGates.front();
            loadGates.pop_front();
            // A prepared answer is used up only together with a gate; a load that does not wait
            // leaves this queue alone.
            if (!gatedVideos.empty()) {
                answer = gatedVideos.front();
                gatedVideos.pop_front();
            }
        }
        if (gate) {
            co_await gate->wait();
        }
        // Tested after the wait, so a test can still make a held load fail by setting the flag
        // before it opens the gate.
        if (failVideos) {
            throw std::runtime_error("scan failed");
        }
        // A load without a prepared answer reads the library only now, so videos changed while it
        // was held are in its result.
        co_return answer ? *answer : copy(library.videos);
    }
    QCoro::Task<QList<MediaFolderPtr>> folders() override { co_return copy(library.folders); }
    QCoro::Task<QList<RecentEntry>> recents() override { co_return copy(library.recents); }
    QCoro::Task<QSet<QString>> hiddenFolderIds() override {
        co_return copy(library.hiddenFolderIds);
    }
    // Read when the load starts (the six run together, before a gate holds the videos).
    QCoro::Task<QSet<QString>> favoriteIds() override { co_return copy(library.favorites); }
    QCoro::Task<QList<Playlist>> playlists() override { co_return copy(library.playlists); }
    // The arguments are ignored: the answer is the set the test has stored, not one worked out
    // from the folders and ids.
    QCoro::Task<QSet<QString>> hiddenAssetIds(QList<MediaFolderPtr>, QSet<QString>) override {
        co_return copy(library.hiddenAssetIds);
    }
    QCoro::Task<QHash<QString, QString>> folderPaths(QList<MediaFolderPtr>) override {
        co_return copy(library.folderPaths);
    }
    QCoro::Task<QStringList> createdFolders() override { co_return copy(library.created); }
    // The folder screen's videos: the folder's own list.
    QCoro::Task<QList<MediaAssetPtr>> folderVideos(MediaFolderPtr folder) override {
        // The limit of 1 << 30 is far above the size of a test folder, so the whole list comes
        // back. The folder is held by value, which keeps it alive while the reading is awaited.
        auto reading = folder->assets(1 << 30);
        co_return co_await reading;
    }
    QStringList sortOrderLabels() override { return {QStringLiteral("by date")}; }
    // By title, so tests see the order applied.
    void sort(LibrarySortOrder order, QList<MediaAssetPtr>& list, const Sizes&) override {
        // Counted so that a test can tell a new sort from a list that was left as it was.
        ++sorts;
        // Being stable, the sort leaves videos with equal titles in their earlier order. A missing
        // title compares as empty text and comes first from A to Z. The sizes are not used.
        std::stable_sort(list.begin(), list.end(), [order](const auto& a, const auto& b) {
            const QString ta = a->title.value_or(QString());
            const QString tb = b->title.value_or(QString());
            // Every order but nameZA sorts from A to Z. The reverse swaps the operands instead of
            // negating the result, because equal titles must compare false both ways for the sort
            // to be valid.
            return order == LibrarySortOrder::nameZA ? tb < ta : ta < tb;
        });
    }
    int sorts = 0;

    QCoro::Task<bool> listMode() override { co_return copy(viewListMode); }
    QCoro::Task<int> gridColumns() override { co_return copy(viewGridColumns); }
    // Writes the field that listMode() reads, so a screen built later on the same environment
    // starts in the saved mode. saveGridColumns() does the same for the columns.
    QCoro::Task<void> saveListMode(bool on) override {
        viewListMode = on;
        co_return;
    }
    QCoro::Task<void> saveGridColumns(int columns) override {
        viewGridColumns = columns;
        co_return;
    }
    QCoro::Task<void> saveSortOrder(LibrarySortOrder order) override {
        // Stored in the library itself, so the next load answers with the new order.
        library.sortOrder = order;
        co_return;
    }
    // What the pickers answer, and the current values they were shown with.
    std::optional<LibrarySortOrder> sortPicked;
    // Like sortPicked, an unset value means that the picker was closed without a choice.
    std::optional<int> columnsPicked;
    // Both pickers add to this one list in call order: a sort order as the number of its enum
    // value, the columns as they are.
    QList<int> pickersShown;
    QCoro::Task<std::optional<LibrarySortOrder>> pickSortOrder(QObject*,
                                                               LibrarySortOrder current) override {
        pickersShown.append(static_cast<int>(current));
        co_return copy(sortPicked);
    }
    QCoro::Task<std::optional<int>> pickGridColumns(QObject*, int current) override {
        pickersShown.append(current);
        co_return copy(columnsPicked);
    }
    QCoro::Task<bool> toggleFavorite(QString id) override {
        // QSet::remove returns true only if the id was there, so a favourite is dropped and false
        // returned. Otherwise the id is added and the answer is true: the result is the new state,
        // not whether something changed.
        if (library.favorites.remove(id)) {
            co_return false;
        }
        library.favorites.insert(id);
        co_return true;
    }

    // ---- what the tabs change ----
    bool pin = false;
    QStringList hiddenNow;
    QStringList createdRemoved;
    QStringList playlistsCreated;
    QList<std::pair<QString, QString>> playlistsRenamed;
    QStringList playlistsDeleted;

    QCoro::Task<bool> hasPin() override { co_return copy(pin); }
    QCoro::Task<void> hideFolder(QString folderId) override {
        hiddenNow.append(folderId);
        // Besides the record, the id joins the set that hiddenFolderIds() answers, so a reload
        // after hiding gets it as hidden.
        library.hiddenFolderIds.insert(folderId);
        co_return;
    }
    QCoro::Task<void> removeCreatedFolder(QString path) override {
        createdRemoved.append(path);
        // Taken out of the library as well, so createdFolders() no longer lists the path on the
        // next load.
        library.created.removeAll(path);
        co_return;
    }
    QCoro::Task<void> createPlaylist(QString name) override {
        playlistsCreated.append(name);
        // The new id is the list's size plus one: "1" in an empty library, "2" when one playlist
        // is there. Playlists a test puts in beforehand need ids that do not clash with this.
        library.playlists.append(Playlist{QString::number(library.playlists.size() + 1), name, {}});
        co_return;
    }
    // Only recorded, as in deletePlaylist(): library.playlists stays as it is, so a test that
    // expects the change after a reload has to make it there itself.
    QCoro::Task<void> renamePlaylist(QString id, QString name) override {
        playlistsRenamed.append({id, name});
        co_return;
    }
    QCoro::Task<void> deletePlaylist(QString id) override {
        playlistsDeleted.append(id);
        co_return;
    }

    // ---- questions and messages ----
    bool hideAnswer = false;
    // Both questions are answered with no until a test sets them, so a hide or delete goes no
    // further than the question by default.
    bool deletePlaylistAnswer = false;
    QStringList questions; // "hide:<name>", "delete playlist:<name>"
    QStringList messages;
    // The action is kept and not run. A test calls it to act as the user pressing the message's
    // button.
    struct Lasting {
        QString text;
        QString actionLabel;
        std::function<void()> action;
    };
    QList<Lasting> lasting;

    QCoro::Task<bool> confirmHideFolder(QObject*, QString folderName) override {
        questions.append(QStringLiteral("hide:") + folderName);
        co_return copy(hideAnswer);
    }
    QCoro::Task<bool> confirmDeletePlaylist(QObject*, QString name) override {
        questions.append(QStringLiteral("delete playlist:") + name);
        co_return copy(deletePlaylistAnswer);
    }
    void showMessage(QObject*, QString text) override { messages.append(text); }
    void showLastingMessage(QString text, QString actionLabel,
                            std::function<void()> action) override {
        lasting.append(Lasting{text, actionLabel, std::move(action)});
    }

    // ---- the video actions ----
    // The ids confirmAndDeleteVideos answers deleted; all of them when unset.
    std::optional<QStringList> deletedAnswer;
    bool addToPlaylistAnswer = true;
    bool moveOrCopyAnswer = true;
    bool renameAnswer = true;
    std::deque<std::optional<QString>> nameAnswers; // promptPlaylistName, promptNewFolder
    // The ids are those of the videos concerned, with two exceptions: "playlist name" keeps the
    // prompt's initial text there, and "new folder" leaves the list empty.
    struct Action {
        QString name;
        QStringList ids;
    };
    QList<Action> actions;
    QList<QList<MediaAssetPtr>> shared;

    QList<SelectionControl> selectionActions(QObject* context, bool enabled,
                                             SelectionCallbacks callbacks,
                                             MediaAssetPtr single) override {
        // Hands over to the program's own function, so the screen gets real controls. The leading
        // :: is required: without it the name would find this member, which would call itself
        // without end.
        return ::selectionActions(context, enabled, std::move(callbacks), std::move(single));
    }
    QCoro::Task<QStringList> confirmAndDeleteVideos(QObject*, QStringList ids) override {
        actions.append(Action{QStringLiteral("delete"), ids});
        // With no answer set, the given ids come back as if all had been deleted. The videos stay
        // in the library, so a test whose reload should miss them takes them out itself.
        co_return deletedAnswer ? *deletedAnswer : ids;
    }
    QCoro::Task<bool> addToPlaylist(QObject*, QStringList ids) override {
        actions.append(Action{QStringLiteral("add to playlist"), ids});
        co_return copy(addToPlaylistAnswer);
    }
    QCoro::Task<bool> moveOrCopyVideos(QObject*, QStringList ids, bool move) override {
        // Move and copy arrive through the same call, so the flag is turned into the name of the
        // record.
        actions.append(Action{move ? QStringLiteral("move") : QStringLiteral("copy"), ids});
        co_return copy(moveOrCopyAnswer);
    }
    QCoro::Task<bool> renameVideo(QObject*, MediaAssetPtr video) override {
        actions.append(Action{QStringLiteral("rename"), {video->id}});
        co_return copy(renameAnswer);
    }
    QCoro::Task<void> shareVideos(QList<MediaAssetPtr> videos) override {
        shared.append(videos);
        co_return;
    }
    QCoro::Task<void> showVideoInfo(QObject*, MediaAssetPtr video) override {
        actions.append(Action{QStringLiteral("details"), {video->id}});
        co_return;
    }
    QCoro::Task<std::optional<QString>> promptNewFolder(QObject*) override {
        actions.append(Action{QStringLiteral("new folder"), {}});
        co_return nextName();
    }
    QCoro::Task<std::optional<QString>>
    promptPlaylistName(QObject*, std::optional<QString> initial) override {
        actions.append(Action{QStringLiteral("playlist name"), {initial.value_or(QString())}});
        co_return nextName();
    }
    // Both name prompts draw from one queue, so the answers must be queued in the order the
    // prompts will appear. An empty queue, like a queued nullopt, stands for a cancelled prompt.
    std::optional<QString> nextName() {
        if (nameAnswers.empty()) {
            return std::nullopt;
        }
        std::optional<QString> name = nameAnswers.front();
        nameAnswers.pop_front();
        return name;
    }

    QDateTime now() override { return clock; }
    // Finishes at once whatever the duration and does not move the clock. A test about elapsed
    // time has to set the clock itself.
    QCoro::Task<void> delay(std::chrono::milliseconds) override { co_return; }
    bool desktopActive() override { return desktop; }
    bool uiTest() override { return uiTestSet; }

    QCoro::Task<std::optional<PlayItem>> takeLaunchMedia() override {
        std::optional<PlayItem> item = std::move(launchItem);
        // An optional that was moved from still counts as holding a value. The reset is what makes
        // launchPending() false and a second take come back empty.
        launchItem.reset();
        co_return item;
    }
    bool launchPending() override { return launchItem.has_value(); }
    QCoro::Task<void> launchPictureShown() override {
        // Holds its own share of the gate, so a test may put a new one in launchPicture while this
        // call still waits at the old one.
        std::shared_ptr<testing_support::Gate> gate = launchPicture;
        co_await gate->wait();
    }
    std::unique_ptr<QObject>
    subscribeOpened(std::function<void(const PlayItem&)> listener) override {
        // The count only goes up. Destroying the returned object neither lowers it nor clears
        // openedListener, so a test must not call the listener once the screen it belongs to is
        // gone.
        ++subscriptions;
        openedListener = std::move(listener);
        return std::make_unique<QObject>();
    }
    void recordStream(QString url, std::optional<QString> name) override {
        streamsRecorded.append({url, name});
    }

    void popToRoot() override { ++popsToRoot; }
    bool homeIsTop() override { return homeTop; }
    QCoro::Task<void> playItems(QObject* context, QList<PlayItem> items, int index,
                                PlayOptions options) override {
        // Recorded before the waits below, so a test can look at the call while the page is still
        // open, and before items and options are moved away.
        played.append(Played{items, {}, index, options});
        if (openPlayerPages) {
            // The :: picks the program's function and not this member. When pages are really
            // opened, the pageOpen gate is not looked at.
            co_await ::playItems(context, std::move(items), index, std::move(options));
        } else if (std::shared_ptr<testing_support::Gate> page = pageOpen) {
            co_await page->wait();
        }
    }
    QCoro::Task<void> playVideos(QObject*, QList<MediaAssetPtr> videos, int index,
                                 PlayOptions options) override {
        // Returns right after recording; openPlayerPages and pageOpen have no effect on this call.
        played.append(Played{{}, videos, index, options});
        co_return;
    }
    QCoro::Task<void> openSettings() override {
        ++settingsOpened;
        co_return;
    }
    QStringList pagesOpened; // "folder:<id>", "playlist:<id>", "recent:<video count>"
    QCoro::Task<void> openFolder(MediaFolderPtr folder) override {
        pagesOpened.append(QStringLiteral("folder:") + folder->id);
        co_return;
    }
    QCoro::Task<void> openPlaylist(QString id, QString, QList<MediaAssetPtr>) override {
        pagesOpened.append(QStringLiteral("playlist:") + id);
        co_return;
    }
    QCoro::Task<void> openRecent(QList<MediaAssetPtr> videos, QSet<QString>) override {
        pagesOpened.append(QStringLiteral("recent:") + QString::number(videos.size()));
        co_return;
    }

    QCoro::Task<std::optional<QVariant>> autoCheckUpdate() override {
        // Counted whether or not there is an update to answer with; an unset update means that
        // none was found.
        ++updateChecks;
        co_return copy(update);
    }
    QCoro::Task<void> showUpdateDialog(QVariant shown) override {
        updatesShown.append(shown);
        co_return;
    }
};

} // namespace home_testing

namespace home_testing {

// The music section's state as the back order sees it.
class FakeMusicTab : public QObject {
    Q_OBJECT

public:
    // What the next handleBack answers (true: it cleared its selection or closed its search).
    bool handles = false;
    // Goes up with each call, also when the answer is false, so a test can see whether the music
    // section was asked at all.
    int asked = 0;

    // Q_INVOKABLE makes the method callable by name through Qt's meta-object system, so a caller
    // needs no knowledge of this class; the name and the bool result must then stay as they are.
    Q_INVOKABLE bool handleBack() {
        ++asked;
        const bool handled = handles;
        // The answer is used up by one call: after a true the next back press gets false, unless
        // the test sets handles again, just as a selection can be cleared only once.
        handles = false;
        return handled;
    }
};

} // namespace home_testing
