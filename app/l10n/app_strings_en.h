/*
 * Declares the English implementation of the texts interface that the rest of the app programs
 * against. Callers do not name this class: the library actions ask AppStrings::of for the
 * catalogue of their screen and call the virtual methods on it. Texts that carry a value take it
 * as an argument and return the finished sentence, while fixed labels take none. Every text is a
 * const method marked override, so a signature changed in AppStrings stops the build here until
 * this class follows.
 */
#pragma once

#include "app/l10n/app_strings.h"

// The English catalogue, the only one. It has no state: one shared instance, created on first
// use and kept for the life of the process; lives on the UI thread.
class AppStringsEn final : public AppStrings {
    Q_OBJECT

public:
    // The only way to reach the object from outside, since the constructor is private. The
    // reference is const and stays good until the process ends, so a flow may hold it across a
    // co_await.
    static const AppStringsEn& instance();

    QString accountResetSent(const QString& email) const override;
    QString accountVerificationSent(const QString& email) const override;
    QString addBookmarkAt(const QString& time) const override;
    QString addedToPlaylist(int n, const QString& playlist) const override;
    QString addedToQueue(int n) const override;
    QString addSelected(int n) const override;
    QString albumTagsHint(int n) const override;
    // The part comes first and the whole second, the reverse of copiedPartial and movedPartial.
    // Both are plain ints, so a swapped call still compiles and shows wrong numbers.
    QString albumTagsSaved(int saved, int total) const override;
    // The seconds arrive as text the caller has already formatted, unlike rewindSeconds and
    // forwardSeconds, which take whole seconds as an int.
    QString audioDelay(const QString& seconds) const override;
    QString audioFilesHidden(int n) const override;
    QString backupMissing(int n) const override;
    QString backupRestored(int favorites, int playlists) const override;
    QString castingTo(const QString& device) const override;
    QString channelCount(int n) const override;
    QString cloudBackupLast(const QString& when) const override;
    QString cloudBackupReplace(const QString& when) const override;
    QString copied(int n, const QString& folder) const override;
    // The total comes before the number done: for 3 of 5 videos copied, moveOrCopyVideos calls
    // copiedPartial(5, 3, folder).
    QString copiedPartial(int total, int done, const QString& folder) const override;
    QString daysAgo(int n) const override;
    // One of three questions for deleting n videos: this one on a phone below platform level 30,
    // trashMessage from level 30 on, and recycleMessage on the desktop. confirmAndDeleteVideos
    // makes the choice.
    QString deleteMessage(int n) const override;
    QString deletePlaylistMessage(const QString& name) const override;
    QString deleteSongsMessage(int n) const override;
    QString downloadCount(int n) const override;
    QString downloadStarted(const QString& name) const override;
    QString expiresInDays(int n) const override;
    QString forwardSeconds(int n) const override;
    QString hiddenMusicFolders(int n) const override;
    QString hideFolderMessage(const QString& folder) const override;
    QString hoursAgo(int n) const override;
    QString librarySummary(int n, const QString& size) const override;
    QString minutesAgo(int n) const override;
    QString moved(int n, const QString& folder) const override;
    // Same argument order as copiedPartial: total first, then done.
    QString movedPartial(int total, int done, const QString& folder) const override;
    QString musicFolderHidden(const QString& folder) const override;
    QString pinLocked(int seconds) const override;
    // Found comes before total here, as in albumTagsSaved.
    QString playlistImported(int found, int total) const override;
    QString queuedNext(int n) const override;
    QString queueSaved(const QString& name) const override;
    QString recycleMessage(int n) const override;
    QString resumedFrom(const QString& time) const override;
    QString rewindSeconds(int n) const override;
    QString secondsValue(int n) const override;
    QString selectedCount(int n) const override;
    QString sleepRemaining(int minutes) const override;
    QString songCount(int n) const override;
    QString speedTimes(const QString& rate) const override;
    QString subtitleSync(const QString& seconds) const override;
    QString timesPlayed(int n) const override;
    QString trashMessage(int n) const override;
    QString updateAvailableTitle(const QString& version) const override;
    using AppStrings::videoCount;
    // An override hides the base's other overloads of the same name, which is why the using
    // declaration stands above it. The count may be absent, so the implementation must have an
    // answer for an empty optional too.
    QString videoCount(std::optional<int> n) const override;
    QString wifiTransferReceived(int n) const override;

    // Plain texts of the video player screen and its controls.
    QString fileNotFound() const override;
    QString video() const override;
    QString couldntPlayLink() const override;
    // A different text from couldNotOpenVideo() among the home screen's: they are two separate
    // virtuals, so a change of wording in one does not reach the other.
    QString couldntOpenVideo() const override;
    QString checkLinkConnection() const override;
    QString tryAgain() const override;
    QString back() const override;
    QString subtitles() const override;
    QString lockScreen() const override;
    QString moreOptions() const override;
    QString previous() const override;
    QString playPause() const override;
    QString next() const override;
    QString abRepeat() const override;
    QString abSetPointB() const override;
    QString abRepeatOn() const override;
    QString speed() const override;
    QString mute() const override;
    QString fullscreen() const override;
    QString tapToUnlock() const override;
    QString sortDateNewest() const override;
    QString sortDateOldest() const override;
    QString sortNameAZ() const override;
    QString sortNameZA() const override;
    QString sortDurationLongest() const override;
    QString sortDurationShortest() const override;
    QString sortSizeLargest() const override;
    QString sortSizeSmallest() const override;
    QString sortArtistAZ() const override;
    QString unknownAlbum() const override;
    QString unknownArtist() const override;
    QString unknownGenre() const override;

    // Texts of the home screen (home).
    QString homeTitle() const override;
    QString searchVideosHint() const override;
    QString searchTooltip() const override;
    QString recentTooltip() const override;
    QString moreTooltip() const override;
    QString sortAction() const override;
    QString showAsGrid() const override;
    QString showAsList() const override;
    QString gridColumnsAction() const override;
    QString gridColumnsAutomatic() const override;
    QString tabVideos() const override;
    QString tabFolders() const override;
    QString tabPlaylists() const override;
    QString tabFavorites() const override;
    QString sectionVideo() const override;
    QString sectionMusic() const override;
    QString sectionNetwork() const override;
    QString sectionMe() const override;
    QString untitledVideo() const override;
    QString newBadge() const override;
    QString continueWatching() const override;
    QString noResults() const override;
    QString noVideosFound() const override;
    QString refreshAction() const override;
    QString couldNotOpenVideo() const override;
    QString permissionNeeded() const override;
    // Also the label of the filled button in offerManageMedia, so its wording must suit that
    // dialog as well as the home screen.
    QString openSettingsAction() const override;
    QString checkAgainAction() const override;

private:
    // Private, so that no second catalogue can be made beside the shared one.
    AppStringsEn() = default;
};
