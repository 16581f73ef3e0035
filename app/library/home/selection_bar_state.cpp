/*
 * Turns the current selection into app bar controls and runs what the user picks. update() binds
 * callbacks to this object's coroutines, hands them to the environment's selectionActions and
 * keeps the result twice: in full for trigger(), and as plain maps for the view. A position in one
 * list is the same position in the other, which is what lets the view answer with an index. The
 * actions that change the library wait for the environment, check that this object still exists,
 * then end the selection before reloading.
 */
#include "app/library/home/selection_bar_state.h"

#include "app/async/detach.h"

#include <QVariantMap>

SelectionBarState::SelectionBarState(HomeTabHost& host, QObject* parent)
    : QObject(parent), m_host(host) {}

namespace {
// The maps carry values only, not the run callbacks, so update() can compare two of these lists
// with !=.
QVariantList describe(const QList<SelectionControl>& controls) {
    QVariantList list;
    for (const SelectionControl& control : controls) {
        list.append(QVariantMap{
            {QStringLiteral("text"), control.text},
            {QStringLiteral("icon"), control.icon},
            {QStringLiteral("inMenu"), control.inMenu},
            {QStringLiteral("enabled"), control.enabled},
            {QStringLiteral("opensMenu"), control.role == SelectionControl::Role::More}});
    }
    return list;
}
} // namespace

void SelectionBarState::update() {
    SelectionCallbacks callbacks;
    const auto run = [this](QCoro::Task<void> task, const char* what) {
        async::detach(std::move(task), QString::fromLatin1(what));
    };
    callbacks.addToPlaylist = [this, run] { run(addSelectedToPlaylist(), "add to playlist"); };
    callbacks.copy = [this, run] { run(moveOrCopy(false), "copy videos"); };
    callbacks.move = [this, run] { run(moveOrCopy(true), "move videos"); };
    callbacks.remove = [this, run] { run(deleteSelected(), "delete videos"); };
    callbacks.selectAll = [this] { selectAll(); };
    callbacks.share = [this, run] { run(shareSelected(), "share videos"); };
    // Without exactly one video, details and rename stay empty callbacks.
    MediaAssetPtr single = singleSelected();
    if (single) {
        auto env = m_host.environment();
        // The video is captured by value: the callback acts on the one selected when the controls
        // were built.
        callbacks.details = [this, env, single] {
            async::detach(env->showVideoInfo(this, single), QStringLiteral("video details"));
        };
        callbacks.rename = [this, run, single] { run(renameSelected(single), "rename video"); };
    }
    // m_controls is replaced even when the view's maps turn out equal. Going from video A to video
    // B can leave the same texts and icons, but rename and details must now act on B.
    m_controls = m_host.environment()->selectionActions(this, m_host.selecting(),
                                                        std::move(callbacks), std::move(single));
    QVariantList shown = describe(m_controls);
    // Most selection changes leave the controls as they were: the view keeps its buttons.
    if (shown != m_shown) {
        m_shown = std::move(shown);
        Q_EMIT controlsChanged();
    }
}

void SelectionBarState::trigger(int index) {
    if (index < 0 || index >= m_controls.size()) {
        return;
    }
    // A copy: the action may rebuild the controls.
    const SelectionControl control = m_controls.at(index);
    // Disabled controls and those without an action, such as "More", do nothing.
    if (control.enabled && control.run) {
        control.run();
    }
}

bool SelectionBarState::triggerRole(SelectionControl::Role role) {
    for (int i = 0; i < m_controls.size(); ++i) {
        if (m_controls.at(i).role == role && m_controls.at(i).enabled && m_controls.at(i).run) {
            trigger(i);
            return true;
        }
    }
    return false;
}

MediaAssetPtr SelectionBarState::singleSelected() {
    const QStringList& selected = m_host.selectedIds();
    if (selected.size() != 1) {
        return nullptr;
    }
    // An id the library does not hold yields a default-constructed, null pointer.
    return m_host.assetsById().value(selected.first());
}

QCoro::Task<void> SelectionBarState::addSelectedToPlaylist() {
    // Taken before the wait: the screen may be gone when the dialog ends, and m_host may be
    // touched only after the token says otherwise.
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto adding = env->addToPlaylist(this, m_host.selectedIds());
    const bool added = co_await adding;
    if (added && alive.alive()) {
        m_host.exitSelection();
        co_await m_host.loadLibrary();
    }
}

QCoro::Task<void> SelectionBarState::moveOrCopy(bool move) {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto doing = env->moveOrCopyVideos(this, m_host.selectedIds(), move);
    const bool done = co_await doing;
    if (done && alive.alive()) {
        m_host.exitSelection();
        co_await m_host.loadLibrary();
    }
}

// The answer is the list of deleted ids, so a partial deletion counts as success: two of three
// videos deleted still ends the selection and reloads.
QCoro::Task<void> SelectionBarState::deleteSelected() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto deleting = env->confirmAndDeleteVideos(this, m_host.selectedIds());
    const QStringList deleted = co_await deleting;
    if (!deleted.isEmpty() && alive.alive()) {
        m_host.exitSelection();
        co_await m_host.loadLibrary();
    }
}

QCoro::Task<void> SelectionBarState::renameSelected(MediaAssetPtr video) {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto renaming = env->renameVideo(this, std::move(video));
    const bool renamed = co_await renaming;
    if (renamed && alive.alive()) {
        m_host.exitSelection();
        co_await m_host.loadLibrary();
    }
}

// The videos go out in library order, and ids the library no longer holds drop out: with [c, x, a]
// selected and a, b, c in the library, a and c are shared. Nothing of this object is used after
// the wait, so no alive token is needed.
QCoro::Task<void> SelectionBarState::shareSelected() {
    QList<MediaAssetPtr> videos;
    const QStringList& selected = m_host.selectedIds();
    const QSet<QString> ids(selected.cbegin(), selected.cend());
    for (const MediaAssetPtr& video : m_host.library().videos) {
        if (ids.contains(video->id)) {
            videos.append(video);
        }
    }
    auto env = m_host.environment();
    auto sharing = env->shareVideos(std::move(videos));
    co_await sharing;
}

void SelectionBarState::selectAll() {
    const QList<MediaAssetPtr>& shown =
        m_host.videoTab() == 3 ? m_host.favoriteVideos() : m_host.visibleVideos();
    QStringList ids;
    ids.reserve(shown.size());
    for (const MediaAssetPtr& video : shown) {
        ids.append(video->id);
    }
    m_host.selectAll(ids);
}
