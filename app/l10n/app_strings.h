/*
 * Declares the one interface through which C++ and QML obtain display texts, so no caller depends
 * on the English class. A plain text travels from a CONSTANT property to the const getter of the
 * same name; a text with arguments is called directly through Q_INVOKABLE. current(), of() and
 * create() all read one shared pointer that setCurrent() replaces, and the engine keeps the object
 * create() gave it, so a replacement has to be set before QML first uses the singleton. Each pure
 * virtual needs an override, otherwise the derived catalogue stays abstract and cannot be
 * instantiated.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
// Needed only for the second parameter of create(), which belongs to the signature QML looks for
// in a singleton factory; the function ignores its value.
class QJSEngine;

// The catalogue of every user-visible text: its interface. Plain texts are CONSTANT properties,
// texts that depend on values are functions that choose their singular and plural forms
// themselves. AppStringsEn is the one implementation.
//
// C++ takes the catalogue with AppStrings::of(context) from a screen and AppStrings::current()
// elsewhere; QML reads the singleton `AppStrings` (import Vexalune), e.g.
// `AppStrings.songCount(3)`.
//
// Adding a plain text: a CONSTANT Q_PROPERTY plus a pure virtual getter here, and its English
// override in AppStringsEn.
//
// Lives on the UI thread; the catalogue is stateless, so its functions may be called from any
// thread once it exists.
class AppStrings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Plain texts of the Wi-Fi transfer screen.
    Q_PROPERTY(QString wifiTransferTitle READ wifiTransferTitle CONSTANT)
    Q_PROPERTY(QString wifiTransferUnsupported READ wifiTransferUnsupported CONSTANT)
    Q_PROPERTY(QString wifiTransferStoppedTitle READ wifiTransferStoppedTitle CONSTANT)
    Q_PROPERTY(QString wifiTransferStoppedMessage READ wifiTransferStoppedMessage CONSTANT)
    Q_PROPERTY(QString wifiTransferOfflineTitle READ wifiTransferOfflineTitle CONSTANT)
    Q_PROPERTY(QString wifiTransferOfflineMessage READ wifiTransferOfflineMessage CONSTANT)
    Q_PROPERTY(QString wifiTransferOpenBrowser READ wifiTransferOpenBrowser CONSTANT)
    Q_PROPERTY(QString wifiTransferCopyLink READ wifiTransferCopyLink CONSTANT)
    Q_PROPERTY(QString wifiTransferLinkCopied READ wifiTransferLinkCopied CONSTANT)
    Q_PROPERTY(QString wifiTransferKeepOpen READ wifiTransferKeepOpen CONSTANT)
    // Plain texts of the video player screen and its controls.
    Q_PROPERTY(QString fileNotFound READ fileNotFound CONSTANT)
    Q_PROPERTY(QString video READ video CONSTANT)
    Q_PROPERTY(QString couldntPlayLink READ couldntPlayLink CONSTANT)
    Q_PROPERTY(QString couldntOpenVideo READ couldntOpenVideo CONSTANT)
    Q_PROPERTY(QString checkLinkConnection READ checkLinkConnection CONSTANT)
    Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
    Q_PROPERTY(QString back READ back CONSTANT)
    Q_PROPERTY(QString subtitles READ subtitles CONSTANT)
    Q_PROPERTY(QString lockScreen READ lockScreen CONSTANT)
    Q_PROPERTY(QString moreOptions READ moreOptions CONSTANT)
    Q_PROPERTY(QString previous READ previous CONSTANT)
    Q_PROPERTY(QString playPause READ playPause CONSTANT)
    Q_PROPERTY(QString next READ next CONSTANT)
    Q_PROPERTY(QString abRepeat READ abRepeat CONSTANT)
    Q_PROPERTY(QString abSetPointB READ abSetPointB CONSTANT)
    Q_PROPERTY(QString abRepeatOn READ abRepeatOn CONSTANT)
    Q_PROPERTY(QString speed READ speed CONSTANT)
    Q_PROPERTY(QString mute READ mute CONSTANT)
    Q_PROPERTY(QString fullscreen READ fullscreen CONSTANT)
    Q_PROPERTY(QString tapToUnlock READ tapToUnlock CONSTANT)
    // Plain texts of the player menu and its sheets.
    Q_PROPERTY(QString eqNormal READ eqNormal CONSTANT)
    Q_PROPERTY(QString eqBass READ eqBass CONSTANT)
    Q_PROPERTY(QString eqTreble READ eqTreble CONSTANT)
    Q_PROPERTY(QString eqVocal READ eqVocal CONSTANT)
    Q_PROPERTY(QString eqNight READ eqNight CONSTANT)
    Q_PROPERTY(QString eqCustom READ eqCustom CONSTANT)
    Q_PROPERTY(QString equalizer READ equalizer CONSTANT)
    Q_PROPERTY(QString equalizerUnavailable READ equalizerUnavailable CONSTANT)
    Q_PROPERTY(QString aspectFit READ aspectFit CONSTANT)
    Q_PROPERTY(QString aspectCrop READ aspectCrop CONSTANT)
    Q_PROPERTY(QString aspectStretch READ aspectStretch CONSTANT)
    Q_PROPERTY(QString aspectWide READ aspectWide CONSTANT)
    Q_PROPERTY(QString aspectClassic READ aspectClassic CONSTANT)
    Q_PROPERTY(QString aspectRatio READ aspectRatio CONSTANT)
    Q_PROPERTY(QString repeat READ repeat CONSTANT)
    Q_PROPERTY(QString repeatOff READ repeatOff CONSTANT)
    Q_PROPERTY(QString repeatOne READ repeatOne CONSTANT)
    Q_PROPERTY(QString repeatAll READ repeatAll CONSTANT)
    Q_PROPERTY(QString sleepTimer READ sleepTimer CONSTANT)
    Q_PROPERTY(QString volumeBoost READ volumeBoost CONSTANT)
    Q_PROPERTY(QString shuffle READ shuffle CONSTANT)
    Q_PROPERTY(QString queue READ queue CONSTANT)
    Q_PROPERTY(QString audioTrack READ audioTrack CONSTANT)
    Q_PROPERTY(QString keepPlayingInBackground READ keepPlayingInBackground CONSTANT)
    Q_PROPERTY(QString keepPlayingInBackgroundHint READ keepPlayingInBackgroundHint CONSTANT)
    Q_PROPERTY(QString pictureInPicture READ pictureInPicture CONSTANT)
    Q_PROPERTY(QString pictureAndSync READ pictureAndSync CONSTANT)
    Q_PROPERTY(QString bookmarks READ bookmarks CONSTANT)
    Q_PROPERTY(QString findSubtitlesOnline READ findSubtitlesOnline CONSTANT)
    Q_PROPERTY(QString chooseSubtitleFile READ chooseSubtitleFile CONSTANT)
    Q_PROPERTY(QString takeScreenshot READ takeScreenshot CONSTANT)
    Q_PROPERTY(QString saveAbClip READ saveAbClip CONSTANT)
    Q_PROPERTY(QString castToTv READ castToTv CONSTANT)
    Q_PROPERTY(QString couldntStartCasting READ couldntStartCasting CONSTANT)
    Q_PROPERTY(QString castSearching READ castSearching CONSTANT)
    Q_PROPERTY(QString castNothingFound READ castNothingFound CONSTANT)
    Q_PROPERTY(QString stopCasting READ stopCasting CONSTANT)
    Q_PROPERTY(QString restoreWindow READ restoreWindow CONSTANT)
    Q_PROPERTY(QString savingClip READ savingClip CONSTANT)
    Q_PROPERTY(QString openWithAnotherApp READ openWithAnotherApp CONSTANT)
    Q_PROPERTY(QString pictureBrightness READ pictureBrightness CONSTANT)
    Q_PROPERTY(QString pictureContrast READ pictureContrast CONSTANT)
    Q_PROPERTY(QString pictureSaturation READ pictureSaturation CONSTANT)
    Q_PROPERTY(QString frameByFrame READ frameByFrame CONSTANT)
    Q_PROPERTY(QString frameBack READ frameBack CONSTANT)
    Q_PROPERTY(QString frameForward READ frameForward CONSTANT)
    Q_PROPERTY(QString rotatePicture READ rotatePicture CONSTANT)
    Q_PROPERTY(QString mirrorPicture READ mirrorPicture CONSTANT)
    Q_PROPERTY(QString reset READ reset CONSTANT)
    Q_PROPERTY(QString sleepOff READ sleepOff CONSTANT)
    Q_PROPERTY(QString sleepAtEnd READ sleepAtEnd CONSTANT)
    // Plain texts of the music player screen and its sheets.
    Q_PROPERTY(QString nowPlayingHeading READ nowPlayingHeading CONSTANT)
    Q_PROPERTY(QString lyricsAction READ lyricsAction CONSTANT)
    Q_PROPERTY(QString sleepOther READ sleepOther CONSTANT)
    Q_PROPERTY(QString sleepAtSongEnd READ sleepAtSongEnd CONSTANT)
    Q_PROPERTY(QString minutesSuffix READ minutesSuffix CONSTANT)
    Q_PROPERTY(QString saveAsPlaylist READ saveAsPlaylist CONSTANT)
    Q_PROPERTY(QString nowPlayingLook READ nowPlayingLook CONSTANT)
    Q_PROPERTY(QString lookRecord READ lookRecord CONSTANT)
    Q_PROPERTY(QString lookCover READ lookCover CONSTANT)
    Q_PROPERTY(QString lookFull READ lookFull CONSTANT)
    Q_PROPERTY(QString crossfadeBetweenSongs READ crossfadeBetweenSongs CONSTANT)
    Q_PROPERTY(QString stopAction READ stopAction CONSTANT)
    Q_PROPERTY(QString noLyricsFound READ noLyricsFound CONSTANT)
    Q_PROPERTY(QString lyricsLookupFailed READ lyricsLookupFailed CONSTANT)
    Q_PROPERTY(QString noBookmarksYet READ noBookmarksYet CONSTANT)
    Q_PROPERTY(QString deleteTooltip READ deleteTooltip CONSTANT)
    // Labels of the sort orders of the video lists (library).
    Q_PROPERTY(QString sortDateNewest READ sortDateNewest CONSTANT)
    Q_PROPERTY(QString sortDateOldest READ sortDateOldest CONSTANT)
    Q_PROPERTY(QString sortNameAZ READ sortNameAZ CONSTANT)
    Q_PROPERTY(QString sortNameZA READ sortNameZA CONSTANT)
    Q_PROPERTY(QString sortDurationLongest READ sortDurationLongest CONSTANT)
    Q_PROPERTY(QString sortDurationShortest READ sortDurationShortest CONSTANT)
    Q_PROPERTY(QString sortSizeLargest READ sortSizeLargest CONSTANT)
    Q_PROPERTY(QString sortSizeSmallest READ sortSizeSmallest CONSTANT)
    // The music sort order of its own, and the names of song groups without a tag (music).
    Q_PROPERTY(QString sortArtistAZ READ sortArtistAZ CONSTANT)
    Q_PROPERTY(QString unknownAlbum READ unknownAlbum CONSTANT)
    Q_PROPERTY(QString unknownArtist READ unknownArtist CONSTANT)
    Q_PROPERTY(QString lyricsShowLater READ lyricsShowLater CONSTANT)
    Q_PROPERTY(QString lyricsShowSooner READ lyricsShowSooner CONSTANT)
    Q_PROPERTY(QString lyricsNoneYet READ lyricsNoneYet CONSTANT)
    Q_PROPERTY(QString lyricsFindOnline READ lyricsFindOnline CONSTANT)
    Q_PROPERTY(QString lyricsEdit READ lyricsEdit CONSTANT)
    Q_PROPERTY(QString lyricsRemove READ lyricsRemove CONSTANT)
    Q_PROPERTY(QString lyricsEditorHint READ lyricsEditorHint CONSTANT)
    Q_PROPERTY(QString lyricsNotSaved READ lyricsNotSaved CONSTANT)
    Q_PROPERTY(QString unknownGenre READ unknownGenre CONSTANT)
    // Texts of the subtitle and audio-track sheets and the subtitle search (player).
    Q_PROPERTY(QString subtitlesOff READ subtitlesOff CONSTANT)
    Q_PROPERTY(QString subtitleTrackPrefix READ subtitleTrackPrefix CONSTANT)
    Q_PROPERTY(QString subtitleFontSize READ subtitleFontSize CONSTANT)
    Q_PROPERTY(QString subtitleColor READ subtitleColor CONSTANT)
    Q_PROPERTY(QString subtitlePosition READ subtitlePosition CONSTANT)
    Q_PROPERTY(QString subtitleBackground READ subtitleBackground CONSTANT)
    Q_PROPERTY(QString subtitleOutline READ subtitleOutline CONSTANT)
    Q_PROPERTY(QString subtitleBold READ subtitleBold CONSTANT)
    Q_PROPERTY(QString subtitlePositionLow READ subtitlePositionLow CONSTANT)
    Q_PROPERTY(QString subtitlePositionRaised READ subtitlePositionRaised CONSTANT)
    Q_PROPERTY(QString subtitlePositionHigh READ subtitlePositionHigh CONSTANT)
    Q_PROPERTY(QString audioTrackPrefix READ audioTrackPrefix CONSTANT)
    Q_PROPERTY(QString subtitleAdded READ subtitleAdded CONSTANT)
    Q_PROPERTY(QString notASubtitleFile READ notASubtitleFile CONSTANT)
    Q_PROPERTY(QString subtitleUnreadable READ subtitleUnreadable CONSTANT)
    Q_PROPERTY(QString subtitleSearchHint READ subtitleSearchHint CONSTANT)
    Q_PROPERTY(QString noSubtitlesFound READ noSubtitlesFound CONSTANT)
    Q_PROPERTY(QString subtitleNoKey READ subtitleNoKey CONSTANT)
    Q_PROPERTY(QString subtitleBadKey READ subtitleBadKey CONSTANT)
    Q_PROPERTY(QString subtitleQuota READ subtitleQuota CONSTANT)
    Q_PROPERTY(QString subtitleNetwork READ subtitleNetwork CONSTANT)
    // The name of a song that has no title (music).
    Q_PROPERTY(QString song READ song CONSTANT)
    // Plain texts of the music tab, its song lists and screens.
    Q_PROPERTY(QString musicTabSongs READ musicTabSongs CONSTANT)
    Q_PROPERTY(QString musicTabAlbums READ musicTabAlbums CONSTANT)
    Q_PROPERTY(QString musicTabArtists READ musicTabArtists CONSTANT)
    Q_PROPERTY(QString musicTabGenres READ musicTabGenres CONSTANT)
    Q_PROPERTY(QString searchSongsHint READ searchSongsHint CONSTANT)
    Q_PROPERTY(QString noMusicFound READ noMusicFound CONSTANT)
    Q_PROPERTY(QString addedSomeRefresh READ addedSomeRefresh CONSTANT)
    Q_PROPERTY(QString noFavoriteSongsYet READ noFavoriteSongsYet CONSTANT)
    Q_PROPERTY(QString favoriteSongsHint READ favoriteSongsHint CONSTANT)
    Q_PROPERTY(QString noSongsPlayedYet READ noSongsPlayedYet CONSTANT)
    Q_PROPERTY(QString historyShortcut READ historyShortcut CONSTANT)
    Q_PROPERTY(QString lastAdded READ lastAdded CONSTANT)
    Q_PROPERTY(QString mostPlayed READ mostPlayed CONSTANT)
    Q_PROPERTY(QString importPlaylistM3u READ importPlaylistM3u CONSTANT)
    Q_PROPERTY(QString hideShortClips READ hideShortClips CONSTANT)
    Q_PROPERTY(QString hideCallRecordings READ hideCallRecordings CONSTANT)
    Q_PROPERTY(QString splitArtistsOption READ splitArtistsOption CONSTANT)
    Q_PROPERTY(QString replayGainOption READ replayGainOption CONSTANT)
    Q_PROPERTY(QString pauseFadeOption READ pauseFadeOption CONSTANT)
    Q_PROPERTY(QString exportAsM3u READ exportAsM3u CONSTANT)
    Q_PROPERTY(QString leaveFolderOut READ leaveFolderOut CONSTANT)
    Q_PROPERTY(QString noSongsOfFileHere READ noSongsOfFileHere CONSTANT)
    Q_PROPERTY(QString undoAction READ undoAction CONSTANT)
    Q_PROPERTY(QString playNextAction READ playNextAction CONSTANT)
    Q_PROPERTY(QString addToQueueAction READ addToQueueAction CONSTANT)
    Q_PROPERTY(QString addToFavorites READ addToFavorites CONSTANT)
    Q_PROPERTY(QString removeFromFavorites READ removeFromFavorites CONSTANT)
    Q_PROPERTY(QString songDetails READ songDetails CONSTANT)
    Q_PROPERTY(QString editTags READ editTags CONSTANT)
    Q_PROPERTY(QString nothingPlayedYet READ nothingPlayedYet CONSTANT)
    Q_PROPERTY(QString addSongs READ addSongs CONSTANT)
    Q_PROPERTY(QString noSongsInPlaylistYet READ noSongsInPlaylistYet CONSTANT)
    Q_PROPERTY(QString everySongInPlaylist READ everySongInPlaylist CONSTANT)
    Q_PROPERTY(QString editAlbumTags READ editAlbumTags CONSTANT)
    Q_PROPERTY(QString artistLabel READ artistLabel CONSTANT)
    Q_PROPERTY(QString albumLabel READ albumLabel CONSTANT)
    Q_PROPERTY(QString titleLabel READ titleLabel CONSTANT)
    Q_PROPERTY(QString albumArtistLabel READ albumArtistLabel CONSTANT)
    Q_PROPERTY(QString genreLabel READ genreLabel CONSTANT)
    Q_PROPERTY(QString yearLabel READ yearLabel CONSTANT)
    Q_PROPERTY(QString trackNumberLabel READ trackNumberLabel CONSTANT)
    Q_PROPERTY(QString changeCover READ changeCover CONSTANT)
    Q_PROPERTY(QString removeCover READ removeCover CONSTANT)
    Q_PROPERTY(QString tagsSaved READ tagsSaved CONSTANT)
    Q_PROPERTY(QString tagsSaveFailed READ tagsSaveFailed CONSTANT)
    Q_PROPERTY(QString coverUnusable READ coverUnusable CONSTANT)
    Q_PROPERTY(QString tagsNotEditable READ tagsNotEditable CONSTANT)
    Q_PROPERTY(QString m3uFileFilter READ m3uFileFilter CONSTANT)

    // Texts of the home screen, its Videos tab and the video tiles (home).
    Q_PROPERTY(QString homeTitle READ homeTitle CONSTANT)
    Q_PROPERTY(QString searchVideosHint READ searchVideosHint CONSTANT)
    Q_PROPERTY(QString searchTooltip READ searchTooltip CONSTANT)
    Q_PROPERTY(QString recentTooltip READ recentTooltip CONSTANT)
    Q_PROPERTY(QString moreTooltip READ moreTooltip CONSTANT)
    Q_PROPERTY(QString sortAction READ sortAction CONSTANT)
    Q_PROPERTY(QString showAsGrid READ showAsGrid CONSTANT)
    Q_PROPERTY(QString showAsList READ showAsList CONSTANT)
    Q_PROPERTY(QString gridColumnsAction READ gridColumnsAction CONSTANT)
    Q_PROPERTY(QString gridColumnsAutomatic READ gridColumnsAutomatic CONSTANT)
    Q_PROPERTY(QString tabVideos READ tabVideos CONSTANT)
    Q_PROPERTY(QString tabFolders READ tabFolders CONSTANT)
    Q_PROPERTY(QString tabPlaylists READ tabPlaylists CONSTANT)
    Q_PROPERTY(QString tabFavorites READ tabFavorites CONSTANT)
    Q_PROPERTY(QString sectionVideo READ sectionVideo CONSTANT)
    Q_PROPERTY(QString sectionMusic READ sectionMusic CONSTANT)
    Q_PROPERTY(QString sectionNetwork READ sectionNetwork CONSTANT)
    Q_PROPERTY(QString sectionMe READ sectionMe CONSTANT)
    Q_PROPERTY(QString untitledVideo READ untitledVideo CONSTANT)
    Q_PROPERTY(QString newBadge READ newBadge CONSTANT)
    Q_PROPERTY(QString continueWatching READ continueWatching CONSTANT)
    Q_PROPERTY(QString noResults READ noResults CONSTANT)
    Q_PROPERTY(QString noVideosFound READ noVideosFound CONSTANT)
    Q_PROPERTY(QString refreshAction READ refreshAction CONSTANT)
    Q_PROPERTY(QString couldNotOpenVideo READ couldNotOpenVideo CONSTANT)
    Q_PROPERTY(QString permissionNeeded READ permissionNeeded CONSTANT)
    Q_PROPERTY(QString openSettingsAction READ openSettingsAction CONSTANT)
    Q_PROPERTY(QString checkAgainAction READ checkAgainAction CONSTANT)

    // Plain texts of the library tabs, the selection and its actions (home).
    Q_PROPERTY(QString noFoldersWithVideos READ noFoldersWithVideos CONSTANT)
    Q_PROPERTY(QString emptyCreatedFolder READ emptyCreatedFolder CONSTANT)
    Q_PROPERTY(QString removeFromList READ removeFromList CONSTANT)
    Q_PROPERTY(QString hideAction READ hideAction CONSTANT)
    Q_PROPERTY(QString setPinFirst READ setPinFirst CONSTANT)
    Q_PROPERTY(QString setPinAction READ setPinAction CONSTANT)
    Q_PROPERTY(QString hideFolderTitle READ hideFolderTitle CONSTANT)
    Q_PROPERTY(QString cancelAction READ cancelAction CONSTANT)
    Q_PROPERTY(QString noPlaylistsYet READ noPlaylistsYet CONSTANT)
    Q_PROPERTY(QString renameAction READ renameAction CONSTANT)
    Q_PROPERTY(QString deletePlaylistAction READ deletePlaylistAction CONSTANT)
    Q_PROPERTY(QString keepAction READ keepAction CONSTANT)
    Q_PROPERTY(QString deleteAction READ deleteAction CONSTANT)
    Q_PROPERTY(QString noFavoritesYet READ noFavoritesYet CONSTANT)
    Q_PROPERTY(QString noFavoritesMessage READ noFavoritesMessage CONSTANT)
    Q_PROPERTY(QString dismissTooltip READ dismissTooltip CONSTANT)
    Q_PROPERTY(QString createNewFolder READ createNewFolder CONSTANT)
    Q_PROPERTY(QString newPlaylist READ newPlaylist CONSTANT)
    Q_PROPERTY(QString moveCutTooltip READ moveCutTooltip CONSTANT)
    Q_PROPERTY(QString shareTooltip READ shareTooltip CONSTANT)
    Q_PROPERTY(QString selectAllAction READ selectAllAction CONSTANT)
    Q_PROPERTY(QString addToPlaylistAction READ addToPlaylistAction CONSTANT)
    Q_PROPERTY(QString copyAction READ copyAction CONSTANT)
    Q_PROPERTY(QString showInFolderAction READ showInFolderAction CONSTANT)
    Q_PROPERTY(QString detailsAction READ detailsAction CONSTANT)
    Q_PROPERTY(QString deleteTitle READ deleteTitle CONSTANT)
    Q_PROPERTY(QString couldntDeleteAll READ couldntDeleteAll CONSTANT)
    Q_PROPERTY(QString needsAndroid10 READ needsAndroid10 CONSTANT)
    Q_PROPERTY(QString needsAndroid11 READ needsAndroid11 CONSTANT)
    Q_PROPERTY(QString couldntRestoreAll READ couldntRestoreAll CONSTANT)
    Q_PROPERTY(QString couldntCreateFolder READ couldntCreateFolder CONSTANT)
    Q_PROPERTY(QString manageMediaTitle READ manageMediaTitle CONSTANT)
    Q_PROPERTY(QString manageMediaMessage READ manageMediaMessage CONSTANT)
    Q_PROPERTY(QString notNowAction READ notNowAction CONSTANT)
    Q_PROPERTY(QString moveToWhichFolder READ moveToWhichFolder CONSTANT)
    Q_PROPERTY(QString copyToWhichFolder READ copyToWhichFolder CONSTANT)
    Q_PROPERTY(QString movingProgress READ movingProgress CONSTANT)
    Q_PROPERTY(QString copyingProgress READ copyingProgress CONSTANT)
    Q_PROPERTY(QString couldntMove READ couldntMove CONSTANT)
    Q_PROPERTY(QString couldntCopy READ couldntCopy CONSTANT)
    Q_PROPERTY(QString newFolderEntry READ newFolderEntry CONSTANT)
    Q_PROPERTY(QString saveAction READ saveAction CONSTANT)
    Q_PROPERTY(QString renameTitle READ renameTitle CONSTANT)
    Q_PROPERTY(QString couldntRename READ couldntRename CONSTANT)
    Q_PROPERTY(QString newFolderTitle READ newFolderTitle CONSTANT)
    Q_PROPERTY(QString folderNameHint READ folderNameHint CONSTANT)
    Q_PROPERTY(QString createdUnderMovies READ createdUnderMovies CONSTANT)
    Q_PROPERTY(QString createAction READ createAction CONSTANT)
    Q_PROPERTY(QString addToWhichPlaylist READ addToWhichPlaylist CONSTANT)
    Q_PROPERTY(QString alreadyInPlaylist READ alreadyInPlaylist CONSTANT)
    Q_PROPERTY(QString playlistNameHint READ playlistNameHint CONSTANT)
    Q_PROPERTY(QString enterName READ enterName CONSTANT)
    Q_PROPERTY(QString enterFolderName READ enterFolderName CONSTANT)
    Q_PROPERTY(QString nameTooLong READ nameTooLong CONSTANT)
    Q_PROPERTY(QString nameNotAllowed READ nameNotAllowed CONSTANT)
    Q_PROPERTY(QString sharedToClipboard READ sharedToClipboard CONSTANT)
    // Plain texts of the library's pages (playlist, folder, recent, details, folders, trash).
    Q_PROPERTY(QString playAllTooltip READ playAllTooltip CONSTANT)
    Q_PROPERTY(QString removeFromPlaylist READ removeFromPlaylist CONSTANT)
    Q_PROPERTY(QString playlistEmpty READ playlistEmpty CONSTANT)
    Q_PROPERTY(QString noVideosInFolder READ noVideosInFolder CONSTANT)
    Q_PROPERTY(QString clearAllAction READ clearAllAction CONSTANT)
    Q_PROPERTY(QString justNow READ justNow CONSTANT)
    Q_PROPERTY(QString noVideosOpenedYet READ noVideosOpenedYet CONSTANT)
    Q_PROPERTY(QString videoNoLongerFound READ videoNoLongerFound CONSTANT)
    Q_PROPERTY(QString clearRecentMessage READ clearRecentMessage CONSTANT)
    Q_PROPERTY(QString detailName READ detailName CONSTANT)
    Q_PROPERTY(QString detailLocation READ detailLocation CONSTANT)
    Q_PROPERTY(QString detailSize READ detailSize CONSTANT)
    Q_PROPERTY(QString detailResolution READ detailResolution CONSTANT)
    Q_PROPERTY(QString detailDuration READ detailDuration CONSTANT)
    Q_PROPERTY(QString detailDate READ detailDate CONSTANT)
    Q_PROPERTY(QString detailFormat READ detailFormat CONSTANT)
    Q_PROPERTY(QString okAction READ okAction CONSTANT)
    Q_PROPERTY(QString foldersOnThisPc READ foldersOnThisPc CONSTANT)
    Q_PROPERTY(QString foldersOnThisPcHint READ foldersOnThisPcHint CONSTANT)
    Q_PROPERTY(QString videoFoldersTitle READ videoFoldersTitle CONSTANT)
    Q_PROPERTY(QString musicFoldersTitle READ musicFoldersTitle CONSTANT)
    Q_PROPERTY(QString noFoldersYet READ noFoldersYet CONSTANT)
    Q_PROPERTY(QString addFolderAction READ addFolderAction CONSTANT)
    Q_PROPERTY(QString removeTooltip READ removeTooltip CONSTANT)
    Q_PROPERTY(QString recycleBinTitle READ recycleBinTitle CONSTANT)
    Q_PROPERTY(QString recycleBinEmpty READ recycleBinEmpty CONSTANT)
    Q_PROPERTY(QString restoreAction READ restoreAction CONSTANT)
    Q_PROPERTY(QString deleteForeverAction READ deleteForeverAction CONSTANT)

    // Plain texts of the network tab and its screens.
    Q_PROPERTY(QString openStreamUrl READ openStreamUrl CONSTANT)
    Q_PROPERTY(QString openStreamUrlSubtitle READ openStreamUrlSubtitle CONSTANT)
    Q_PROPERTY(QString networkReceiveOverWifi READ networkReceiveOverWifi CONSTANT)
    Q_PROPERTY(QString networkReceiveOverWifiSubtitle READ networkReceiveOverWifiSubtitle CONSTANT)
    Q_PROPERTY(QString mediaServersHeading READ mediaServersHeading CONSTANT)
    Q_PROPERTY(QString searchAgainTooltip READ searchAgainTooltip CONSTANT)
    Q_PROPERTY(QString searchingServers READ searchingServers CONSTANT)
    Q_PROPERTY(QString noMediaServers READ noMediaServers CONSTANT)
    Q_PROPERTY(QString noMediaServersHint READ noMediaServersHint CONSTANT)
    Q_PROPERTY(QString notOnWifi READ notOnWifi CONSTANT)
    Q_PROPERTY(QString notOnWifiHint READ notOnWifiHint CONSTANT)
    Q_PROPERTY(QString unpinAction READ unpinAction CONSTANT)
    Q_PROPERTY(QString pinToTopAction READ pinToTopAction CONSTANT)
    Q_PROPERTY(QString webDavHeading READ webDavHeading CONSTANT)
    Q_PROPERTY(QString addWebDavServer READ addWebDavServer CONSTANT)
    Q_PROPERTY(QString noWebDavServers READ noWebDavServers CONSTANT)
    Q_PROPERTY(QString recentStreams READ recentStreams CONSTANT)
    Q_PROPERTY(QString noRecentStreams READ noRecentStreams CONSTANT)
    Q_PROPERTY(QString streamUrlHint READ streamUrlHint CONSTANT)
    Q_PROPERTY(QString invalidStreamUrl READ invalidStreamUrl CONSTANT)
    Q_PROPERTY(QString pasteTooltip READ pasteTooltip CONSTANT)
    Q_PROPERTY(QString advancedHeaders READ advancedHeaders CONSTANT)
    Q_PROPERTY(QString userAgentLabel READ userAgentLabel CONSTANT)
    Q_PROPERTY(QString refererLabel READ refererLabel CONSTANT)
    Q_PROPERTY(QString playAction READ playAction CONSTANT)
    Q_PROPERTY(QString copyLinkAction READ copyLinkAction CONSTANT)
    Q_PROPERTY(QString linkCopied READ linkCopied CONSTANT)
    Q_PROPERTY(QString removedFromList READ removedFromList CONSTANT)
    Q_PROPERTY(QString recentStreamsCleared READ recentStreamsCleared CONSTANT)
    Q_PROPERTY(QString couldntStartDownload READ couldntStartDownload CONSTANT)
    Q_PROPERTY(QString couldntSaveServer READ couldntSaveServer CONSTANT)
    Q_PROPERTY(QString searchFolderHint READ searchFolderHint CONSTANT)
    Q_PROPERTY(QString sortServerOrder READ sortServerOrder CONSTANT)
    Q_PROPERTY(QString couldntLoad READ couldntLoad CONSTANT)
    Q_PROPERTY(QString nothingHere READ nothingHere CONSTANT)
    Q_PROPERTY(QString webDavAddressLabel READ webDavAddressLabel CONSTANT)
    Q_PROPERTY(QString webDavAddressHint READ webDavAddressHint CONSTANT)
    Q_PROPERTY(QString webDavUserLabel READ webDavUserLabel CONSTANT)
    Q_PROPERTY(QString webDavPasswordLabel READ webDavPasswordLabel CONSTANT)
    Q_PROPERTY(QString connectAction READ connectAction CONSTANT)
    Q_PROPERTY(QString notAWebAddress READ notAWebAddress CONSTANT)
    Q_PROPERTY(QString webDavUnreachable READ webDavUnreachable CONSTANT)
    Q_PROPERTY(QString webDavUnauthorized READ webDavUnauthorized CONSTANT)
    Q_PROPERTY(QString webDavNotFound READ webDavNotFound CONSTANT)
    Q_PROPERTY(QString webDavNotWebDav READ webDavNotWebDav CONSTANT)
    Q_PROPERTY(QString webDavFolderEmpty READ webDavFolderEmpty CONSTANT)
    Q_PROPERTY(QString searchChannelsHint READ searchChannelsHint CONSTANT)
    Q_PROPERTY(QString allChannels READ allChannels CONSTANT)
    Q_PROPERTY(QString noChannels READ noChannels CONSTANT)
    Q_PROPERTY(QString downloadsTitle READ downloadsTitle CONSTANT)
    Q_PROPERTY(QString downloadFinished READ downloadFinished CONSTANT)
    Q_PROPERTY(QString downloadFailed READ downloadFailed CONSTANT)
    Q_PROPERTY(QString downloadNoSpace READ downloadNoSpace CONSTANT)

    // Plain texts of the settings, backup, PIN and update screens.
    Q_PROPERTY(QString backupNotValid READ backupNotValid CONSTANT)
    Q_PROPERTY(QString libraryReadFailed READ libraryReadFailed CONSTANT)
    Q_PROPERTY(QString settingsTitle READ settingsTitle CONSTANT)
    Q_PROPERTY(QString backupRestoreHeading READ backupRestoreHeading CONSTANT)
    Q_PROPERTY(QString exportBackupAction READ exportBackupAction CONSTANT)
    Q_PROPERTY(QString exportBackupSubtitle READ exportBackupSubtitle CONSTANT)
    Q_PROPERTY(QString importBackupAction READ importBackupAction CONSTANT)
    Q_PROPERTY(QString hiddenFoldersTitle READ hiddenFoldersTitle CONSTANT)
    Q_PROPERTY(QString changePinAction READ changePinAction CONSTANT)
    Q_PROPERTY(QString pinIsSetSubtitle READ pinIsSetSubtitle CONSTANT)
    Q_PROPERTY(QString setPinHereSubtitle READ setPinHereSubtitle CONSTANT)
    Q_PROPERTY(QString removePinAction READ removePinAction CONSTANT)
    Q_PROPERTY(QString pinHint READ pinHint CONSTANT)
    Q_PROPERTY(QString enterCurrentPinTitle READ enterCurrentPinTitle CONSTANT)
    Q_PROPERTY(QString newPinTitle READ newPinTitle CONSTANT)
    Q_PROPERTY(QString enterPinAgainTitle READ enterPinAgainTitle CONSTANT)
    Q_PROPERTY(QString pinMustBeDigits READ pinMustBeDigits CONSTANT)
    Q_PROPERTY(QString pinsDontMatch READ pinsDontMatch CONSTANT)
    Q_PROPERTY(QString pinSetMessage READ pinSetMessage CONSTANT)
    Q_PROPERTY(QString wrongPin READ wrongPin CONSTANT)
    Q_PROPERTY(QString enterPinTitle READ enterPinTitle CONSTANT)
    Q_PROPERTY(QString noHiddenFolders READ noHiddenFolders CONSTANT)
    Q_PROPERTY(QString showAction READ showAction CONSTANT)
    Q_PROPERTY(QString checkingForUpdates READ checkingForUpdates CONSTANT)
    Q_PROPERTY(QString updateCheckFailed READ updateCheckFailed CONSTANT)
    Q_PROPERTY(QString latestVersion READ latestVersion CONSTANT)
    Q_PROPERTY(QString updateDownloadNote READ updateDownloadNote CONSTANT)
    Q_PROPERTY(QString laterAction READ laterAction CONSTANT)
    Q_PROPERTY(QString downloadAction READ downloadAction CONSTANT)

    // Plain texts of the Me tab, the settings screen and the licence page.
    Q_PROPERTY(QString meNotSignedIn READ meNotSignedIn CONSTANT)
    Q_PROPERTY(QString accountsUnavailable READ accountsUnavailable CONSTANT)
    Q_PROPERTY(QString themeTitle READ themeTitle CONSTANT)
    Q_PROPERTY(QString themeSystem READ themeSystem CONSTANT)
    Q_PROPERTY(QString themeLight READ themeLight CONSTANT)
    Q_PROPERTY(QString themeDark READ themeDark CONSTANT)
    Q_PROPERTY(QString themeBlack READ themeBlack CONSTANT)
    Q_PROPERTY(QString aboutHeading READ aboutHeading CONSTANT)
    Q_PROPERTY(QString versionTitle READ versionTitle CONSTANT)
    Q_PROPERTY(QString checkForUpdatesAction READ checkForUpdatesAction CONSTANT)
    Q_PROPERTY(QString openSourceLicenses READ openSourceLicenses CONSTANT)
    Q_PROPERTY(QString licensesIntro READ licensesIntro CONSTANT)
    Q_PROPERTY(QString accentColorLabel READ accentColorLabel CONSTANT)
    Q_PROPERTY(QString wallpaperColor READ wallpaperColor CONSTANT)
    Q_PROPERTY(QString alwaysOpenExternallyTitle READ alwaysOpenExternallyTitle CONSTANT)
    Q_PROPERTY(QString alwaysOpenExternallySubtitle READ alwaysOpenExternallySubtitle CONSTANT)
    Q_PROPERTY(QString subtitleKeyTitle READ subtitleKeyTitle CONSTANT)
    Q_PROPERTY(QString keySet READ keySet CONSTANT)
    Q_PROPERTY(QString keyNotSet READ keyNotSet CONSTANT)
    Q_PROPERTY(QString subtitleKeyHint READ subtitleKeyHint CONSTANT)
    Q_PROPERTY(QString subtitleKeyNotSaved READ subtitleKeyNotSaved CONSTANT)
    Q_PROPERTY(QString gesturesHeading READ gesturesHeading CONSTANT)
    Q_PROPERTY(QString gestureDoubleTap READ gestureDoubleTap CONSTANT)
    Q_PROPERTY(QString gestureHold READ gestureHold CONSTANT)
    Q_PROPERTY(QString gestureSwipe READ gestureSwipe CONSTANT)
    Q_PROPERTY(QString gestureSeek READ gestureSeek CONSTANT)
    Q_PROPERTY(QString trashSubtitle READ trashSubtitle CONSTANT)
    Q_PROPERTY(QString publicDomain READ publicDomain CONSTANT)
    // Plain texts of the Me section's account card, its account actions and their messages.
    Q_PROPERTY(QString accountLogInPrompt READ accountLogInPrompt CONSTANT)
    Q_PROPERTY(QString accountSignedIn READ accountSignedIn CONSTANT)
    Q_PROPERTY(QString accountNotVerified READ accountNotVerified CONSTANT)
    Q_PROPERTY(QString resendLinkAction READ resendLinkAction CONSTANT)
    Q_PROPERTY(QString backUpToAccountAction READ backUpToAccountAction CONSTANT)
    Q_PROPERTY(QString restoreFromAccountAction READ restoreFromAccountAction CONSTANT)
    Q_PROPERTY(QString notBackedUpYet READ notBackedUpYet CONSTANT)
    Q_PROPERTY(QString changePasswordAction READ changePasswordAction CONSTANT)
    Q_PROPERTY(QString currentPasswordLabel READ currentPasswordLabel CONSTANT)
    Q_PROPERTY(QString newPasswordLabel READ newPasswordLabel CONSTANT)
    Q_PROPERTY(QString passwordRuleNote READ passwordRuleNote CONSTANT)
    Q_PROPERTY(QString passwordChanged READ passwordChanged CONSTANT)
    Q_PROPERTY(QString showPasswordTooltip READ showPasswordTooltip CONSTANT)
    Q_PROPERTY(QString hidePasswordTooltip READ hidePasswordTooltip CONSTANT)
    Q_PROPERTY(QString signOutAction READ signOutAction CONSTANT)
    Q_PROPERTY(QString signOutQuestion READ signOutQuestion CONSTANT)
    Q_PROPERTY(QString deleteAccountAction READ deleteAccountAction CONSTANT)
    Q_PROPERTY(QString deleteAccountWithPassword READ deleteAccountWithPassword CONSTANT)
    Q_PROPERTY(QString deleteAccountWithGoogle READ deleteAccountWithGoogle CONSTANT)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    Q_PROPERTY(QString accountDeleted READ accountDeleted CONSTANT)
    Q_PROPERTY(QString backedUpToAccount READ backedUpToAccount CONSTANT)
    Q_PROPERTY(QString accountHasNoBackup READ accountHasNoBackup CONSTANT)
    Q_PROPERTY(QString replaceAction READ replaceAction CONSTANT)
    Q_PROPERTY(QString accountInvalidEmail READ accountInvalidEmail CONSTANT)
    Q_PROPERTY(QString accountWrongCredentials READ accountWrongCredentials CONSTANT)
    Q_PROPERTY(QString accountEmailInUse READ accountEmailInUse CONSTANT)
    Q_PROPERTY(QString accountWeakPassword READ accountWeakPassword CONSTANT)
    Q_PROPERTY(QString accountNetwork READ accountNetwork CONSTANT)
    Q_PROPERTY(QString accountTooManyRequests READ accountTooManyRequests CONSTANT)
    Q_PROPERTY(QString accountUnknownError READ accountUnknownError CONSTANT)
    Q_PROPERTY(QString wrongPassword READ wrongPassword CONSTANT)
    // The account screen and the PIN's recovery by the account password.
    Q_PROPERTY(QString logInAction READ logInAction CONSTANT)
    Q_PROPERTY(QString signUpAction READ signUpAction CONSTANT)
    Q_PROPERTY(QString emailLabel READ emailLabel CONSTANT)
    Q_PROPERTY(QString forgotPasswordAction READ forgotPasswordAction CONSTANT)
    Q_PROPERTY(QString switchToLogIn READ switchToLogIn CONSTANT)
    Q_PROPERTY(QString switchToSignUp READ switchToSignUp CONSTANT)
    Q_PROPERTY(QString enterEmailAndPassword READ enterEmailAndPassword CONSTANT)
    Q_PROPERTY(QString enterEmailFirst READ enterEmailFirst CONSTANT)
    Q_PROPERTY(QString forgotPinAction READ forgotPinAction CONSTANT)
    Q_PROPERTY(QString pinRecoveryHelp READ pinRecoveryHelp CONSTANT)

public:
    // This destructor does not clear the pointer stored by setCurrent(), so a catalogue that was
    // made current has to outlive every later call of current() and every reference taken from it.
    ~AppStrings() override;

    // The catalogue for code without a screen: English from the start.
    static const AppStrings& current();
    // Stores only the address, so the object must stay alive; a temporary would bind to the
    // parameter and leave a dangling pointer. The release store pairs with the acquire load in
    // current(), so a thread that sees the new pointer also sees a fully built catalogue. Nothing
    // is signalled: references taken earlier and a QML engine that already has its singleton keep
    // the former catalogue, and CONSTANT properties are not read again. Call it before the first
    // QML use.
    static void setCurrent(const AppStrings& strings);

    // The catalogue of the context's localisation scope. QML has no such scope, so every context
    // (also none) gets AppStrings::current().
    static const AppStrings& of(const QObject* context);

    // The QML singleton: AppStrings::current() at the time of the engine's first use, owned by
    // C++ and shared by every engine.
    static AppStrings* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The functions from here on take arguments, which a property cannot, so QML calls them with
    // brackets. The address is display text only; nothing in this interface checks it.
    Q_INVOKABLE virtual QString accountResetSent(const QString& email) const = 0;
    // Has the same shape as accountResetSent(), so using one for the other compiles; the message
    // has to be chosen by the request that was made.
    Q_INVOKABLE virtual QString accountVerificationSent(const QString& email) const = 0;
    // The time arrives as finished text, so a position held in milliseconds has to be formatted
    // before the call. resumedFrom() works the same way.
    Q_INVOKABLE virtual QString addBookmarkAt(const QString& time) const = 0;
    // The raw count is passed and the override picks singular or plural, so callers must not add
    // an ending themselves. The playlist name can contain any characters: an override that chains
    // QString::arg() calls should insert the name last, because a "%1" inside the name would
    // otherwise be taken for a placeholder by the next call.
    Q_INVOKABLE virtual QString addedToPlaylist(int n, const QString& playlist) const = 0;
    // Takes the count alone; queuedNext() is the separate message for the other way of queueing,
    // with the same signature.
    Q_INVOKABLE virtual QString addedToQueue(int n) const = 0;
    // A QML binding on this text follows the selection only through its argument: when the count
    // passed in changes, the binding calls the function again.
    Q_INVOKABLE virtual QString addSelected(int n) const = 0;
    // Depends on a count, so it is a function and not a property like the neighbouring tag texts
    // such as editAlbumTags().
    Q_INVOKABLE virtual QString albumTagsHint(int n) const = 0;
    // The part comes before the whole here: albumTagsSaved(3, 12) stands for 3 out of 12.
    // copiedPartial() and movedPartial() take the total first, and since both parameters are ints
    // the compiler does not notice a swap.
    Q_INVOKABLE virtual QString albumTagsSaved(int saved, int total) const = 0;
    // The seconds are text and not an int, so the caller decides on sign and decimals, for example
    // "-0.5"; the same holds for subtitleSync().
    Q_INVOKABLE virtual QString audioDelay(const QString& seconds) const = 0;
    // A count of files, whereas hiddenMusicFolders() counts folders; both take one int, so only
    // the name tells them apart.
    Q_INVOKABLE virtual QString audioFilesHidden(int n) const = 0;
    // Reports its count in a text of its own because backupRestored() has no parameter for it.
    Q_INVOKABLE virtual QString backupMissing(int n) const = 0;
    // Two independent counts, each with its own singular and plural: backupRestored(1, 3) needs
    // one of each. Favorites come first, and swapped arguments compile without a warning.
    Q_INVOKABLE virtual QString backupRestored(int favorites, int playlists) const = 0;
    // The path is shown as the caller passes it, so any change to native separators has to happen
    // before the call.
    Q_INVOKABLE virtual QString backupSaved(const QString& path) const = 0;
    // A complete text of its own and not an addition to backupSaved(), so a translation can word
    // the whole sentence freely instead of joining fragments.
    Q_INVOKABLE virtual QString backupSavedAndCopied(const QString& path) const = 0;
    // Combines wording with a device name supplied by the caller; castToTv() and castSearching()
    // are the fixed texts for when there is no name to show.
    Q_INVOKABLE virtual QString castingTo(const QString& device) const = 0;
    // Takes a plain int, so an unknown number of channels cannot be expressed here; videoCount()
    // is the count that offers such a form.
    Q_INVOKABLE virtual QString channelCount(int n) const = 0;
    // The moment arrives as formatted text. When there is none to pass, notBackedUpYet() is the
    // fixed text to use, not an empty argument.
    Q_INVOKABLE virtual QString cloudBackupLast(const QString& when) const = 0;
    // Needs the moment of an existing backup; accountHasNoBackup() is the fixed text for an
    // account without one.
    Q_INVOKABLE virtual QString cloudBackupReplace(const QString& when) const = 0;
    // The text for a complete copy. When fewer than all were copied, copiedPartial() takes both
    // numbers, and couldntCopy() takes none.
    Q_INVOKABLE virtual QString copied(int n, const QString& folder) const = 0;
    // The done count comes first in the text although it is the second parameter.
    Q_INVOKABLE virtual QString copiedPartial(int total, int done, const QString& folder) const = 0;
    // The catalogue does not choose the unit: the caller divides the elapsed time and picks among
    // justNow(), minutesAgo(), hoursAgo() and this one. An age of 50 hours, for instance, holds 2
    // whole days and becomes daysAgo(2).
    Q_INVOKABLE virtual QString daysAgo(int n) const = 0;
    // One of several confirmation texts that take only a count, next to deleteSongsMessage(),
    // recycleMessage() and trashMessage(). They are interchangeable for the compiler, so the
    // choice must match what the action really does.
    Q_INVOKABLE virtual QString deleteMessage(int n) const = 0;
    // Names a single playlist and therefore takes no count; the name is the user's own text and
    // may contain any characters.
    Q_INVOKABLE virtual QString deletePlaylistMessage(const QString& name) const = 0;
    // Kept apart from deleteMessage() so the override can choose a different noun with its own
    // plural.
    Q_INVOKABLE virtual QString deleteSongsMessage(int n) const = 0;
    // A separate function from downloadsTitle(), which is fixed and can be shown without knowing
    // any number.
    Q_INVOKABLE virtual QString downloadCount(int n) const = 0;
    // Takes the name of one download; couldntStartDownload() is the fixed text for the failing
    // case and names nothing.
    Q_INVOKABLE virtual QString downloadStarted(const QString& name) const = 0;
    // Whole days only: the caller decides how a part of a day is rounded, and a result of 0
    // reaches the override as an ordinary number.
    Q_INVOKABLE virtual QString expiresInDays(int n) const = 0;
    // The moment is passed as text, so this function leaves the date format and the time zone to
    // the caller.
    Q_INVOKABLE virtual QString deletedAt(const QString& when) const = 0;
    // The variable form of createdUnderMovies(), for a folder known only at run time; QML calls
    // this one and reads the other as a property.
    Q_INVOKABLE virtual QString createdUnder(const QString& folder) const = 0;
    // The direction lies in the choice between this function and rewindSeconds(), so the number
    // itself needs no sign.
    Q_INVOKABLE virtual QString forwardSeconds(int n) const = 0;
    // Pairs with musicFolderHidden(), which names one folder where this one gives a number.
    Q_INVOKABLE virtual QString hiddenMusicFolders(int n) const = 0;
    // Goes with hideFolderTitle(), which is fixed; only the message depends on the folder.
    Q_INVOKABLE virtual QString hideFolderMessage(const QString& folder) const = 0;
    // Expects whole hours, not minutes or a timestamp; the unit is fixed by the function name and
    // cannot be checked by the type.
    Q_INVOKABLE virtual QString hoursAgo(int n) const = 0;
    // The count is an int because the wording depends on it, while the size is text because
    // turning bytes into a readable unit is left to the caller.
    Q_INVOKABLE virtual QString librarySummary(int n, const QString& size) const = 0;
    // Expects whole minutes; justNow() is the fixed text available for an age too short to count.
    Q_INVOKABLE virtual QString minutesAgo(int n) const = 0;
    // The text for a complete move, built like copied(): count first, then the destination folder
    // as the user should see it.
    Q_INVOKABLE virtual QString moved(int n, const QString& folder) const = 0;
    // The done count comes first in the text although it is the second parameter.
    Q_INVOKABLE virtual QString movedPartial(int total, int done, const QString& folder) const = 0;
    // Confirms one folder by name. undoAction() is a separate plain text, so an action offered
    // next to this message needs its own lookup.
    Q_INVOKABLE virtual QString musicFolderHidden(const QString& folder) const = 0;
    // The text is a snapshot for the given number of seconds. A running countdown has to call it
    // again with each new value, because nothing in the catalogue updates by itself.
    Q_INVOKABLE virtual QString pinLocked(int seconds) const = 0;
    // The part comes before the whole, as in albumTagsSaved(): playlistImported(8, 10) stands for
    // 8 found out of 10 entries.
    Q_INVOKABLE virtual QString playlistImported(int found, int total) const = 0;
    // Same signature as addedToQueue(), so the caller has to pick the text that fits the place the
    // songs were given.
    Q_INVOKABLE virtual QString queuedNext(int n) const = 0;
    // Reports a name that exists already at this point; saveAsPlaylist() is the plain text that
    // needs none.
    Q_INVOKABLE virtual QString queueSaved(const QString& name) const = 0;
    // Not to be confused with trashMessage(), which has the same signature; each is a full text
    // with its own plural forms.
    Q_INVOKABLE virtual QString recycleMessage(int n) const = 0;
    // Like addBookmarkAt() it takes a formatted time, so both can share the caller's one time
    // format.
    Q_INVOKABLE virtual QString resumedFrom(const QString& time) const = 0;
    // Counterpart of forwardSeconds(). Taking the step as an argument lets the label follow a
    // changed step size without a new text.
    Q_INVOKABLE virtual QString rewindSeconds(int n) const = 0;
    // Also handed around as a function value labelling the choices of a seconds picker.
    Q_INVOKABLE virtual QString secondsValue(int n) const = 0;
    // Evaluated again by a QML binding whenever the count passed to it changes; the function
    // itself gives no change signal.
    Q_INVOKABLE virtual QString selectedCount(int n) const = 0;
    // Labels a chosen length in minutes. sleepOff() and sleepAtEnd() label the choices that have
    // no number.
    Q_INVOKABLE virtual QString sleepMinutes(int minutes) const = 0;
    // Takes the minutes left, not the minutes chosen, so it has to be asked again as time passes;
    // the type is the same as for sleepMinutes() and gives no protection against a mix-up.
    Q_INVOKABLE virtual QString sleepRemaining(int minutes) const = 0;
    // The music player's labels: a rate and "×" ("1.5×"), "Volume boost  150%", "Queue  •  4",
    // a place in the queue ("2 / 5").
    Q_INVOKABLE virtual QString rateTimes(const QString& rate) const = 0;
    // Takes whole percent and not a factor: a boost of 1.5 has to be passed as 150 to read "150%".
    // Passing the factor itself would be cut to 1 by the conversion to int.
    Q_INVOKABLE virtual QString volumeBoostValue(int percent) const = 0;
    // For places that show the size of the queue; queue() is the fixed text for places without a
    // number.
    Q_INVOKABLE virtual QString queueHeading(int n) const = 0;
    // The place comes first and the size second: queuePlace(2, 5) gives "2 / 5", and swapped
    // arguments compile and read "5 / 2".
    Q_INVOKABLE virtual QString queuePlace(int place, int count) const = 0;
    // Takes a plain int, so it needs a known number; unlike videoCount() it has no form for a
    // count still being worked out.
    Q_INVOKABLE virtual QString songCount(int n) const = 0;
    // Takes the same kind of argument as rateTimes() and speedFactor(), yet they are three
    // separate texts, so a screen should keep to the one meant for it. The rate is text, which
    // leaves the number of decimals to the caller.
    Q_INVOKABLE virtual QString speedTimes(const QString& rate) const = 0;
    // A speed factor's label: the number and "x" ("1.5x").
    Q_INVOKABLE virtual QString speedFactor(const QString& rate) const = 0;
    // Built like audioDelay(): a formatted number of seconds, sign included, because an int could
    // not carry half a second.
    Q_INVOKABLE virtual QString subtitleSync(const QString& seconds) const = 0;
    // Zero is an ordinary argument here; nothingPlayedYet() and noSongsPlayedYet() are fixed texts
    // about an empty list and not forms of this count.
    Q_INVOKABLE virtual QString timesPlayed(int n) const = 0;
    // Takes only the count, so the texts of the buttons below such a message come from separate
    // getters like deleteAction() and cancelAction().
    Q_INVOKABLE virtual QString trashMessage(int n) const = 0;
    // The version is text because it is not a number: read as one, "1.10" would turn into 1.1.
    // latestVersion() is the plain text for the case with nothing newer to name.
    Q_INVOKABLE virtual QString updateAvailableTitle(const QString& version) const = 0;
    // No count (not known yet) reads "… videos".
    virtual QString videoCount(std::optional<int> n) const = 0;
    // The QML forms of videoCount: without an argument for no count.
    Q_INVOKABLE QString videoCount() const { return videoCount(std::nullopt); }
    // The explicit std::optional selects the virtual overload; a bare n would match this function
    // again and recurse without end. A count of 0 arrives as a known zero and not as "no count". A
    // derived class that overrides the virtual form hides this overload and the one without
    // arguments for calls through its own type, unless it brings them in with a using declaration.
    Q_INVOKABLE QString videoCount(int n) const { return videoCount(std::optional<int>(n)); }
    // A WebDAV redirect whose target the password may not follow; host as the server named it.
    Q_INVOKABLE virtual QString webDavRedirectedElsewhere(const QString& host) const = 0;
    // A count that can grow while the screen is open; the text follows only when the caller passes
    // the new number.
    Q_INVOKABLE virtual QString wifiTransferReceived(int n) const = 0;
    // From here on the getters are not Q_INVOKABLE: QML reaches them only through the property of
    // the same name, without brackets, as in AppStrings.wifiTransferTitle. Renaming a getter means
    // changing the READ entry of its property too, and renaming the property breaks the QML code
    // that reads it, which may show only at run time.
    virtual QString wifiTransferTitle() const = 0;
    // A fixed text without a reason or a number; a case that needs details would have to become a
    // function with arguments.
    virtual QString wifiTransferUnsupported() const = 0;
    virtual QString wifiTransferStoppedTitle() const = 0;
    // Shown text in two parts: the title and this message are separate getters, so a change to one
    // should be read together with the other.
    virtual QString wifiTransferStoppedMessage() const = 0;
    virtual QString wifiTransferOfflineTitle() const = 0;
    // Belongs with wifiTransferOfflineTitle() in the same way as the stopped pair above; the two
    // states do not share a title or a message.
    virtual QString wifiTransferOfflineMessage() const = 0;
    virtual QString wifiTransferOpenBrowser() const = 0;
    virtual QString wifiTransferCopyLink() const = 0;
    // The network screens have their own pair, copyLinkAction() and linkCopied(), so rewording
    // this one leaves those unchanged.
    virtual QString wifiTransferLinkCopied() const = 0;
    virtual QString wifiTransferKeepOpen() const = 0;

    // Plain texts of the video player screen and its controls.
    virtual QString fileNotFound() const = 0;
    virtual QString video() const = 0;
    // Separate from couldntOpenVideo(), so a link and a file can fail with different words;
    // checkLinkConnection() is a further text and not part of this one.
    virtual QString couldntPlayLink() const = 0;
    // The home screen has its own text, couldNotOpenVideo(). The two names differ in a few letters
    // only, and either one compiles in place of the other.
    virtual QString couldntOpenVideo() const = 0;
    virtual QString checkLinkConnection() const = 0;
    virtual QString tryAgain() const = 0;
    // Short names such as back, next, reset and song are taken for the whole program, since all
    // screens share this one flat interface; a second meaning needs a longer name.
    virtual QString back() const = 0;
    virtual QString subtitles() const = 0;
    // Reads like a command, but like every getter here it is const and only returns a label; the
    // lock itself is not done by this class.
    virtual QString lockScreen() const = 0;
    virtual QString moreOptions() const = 0;
    virtual QString previous() const = 0;
    virtual QString playPause() const = 0;
    // Returns a label and steps through nothing; it is unrelated to any iterator or to the queue
    // order.
    virtual QString next() const = 0;
    virtual QString abRepeat() const = 0;
    // The A-B repeat has three texts, abRepeat(), this one and abRepeatOn(). The catalogue does
    // not know the current state, so the caller has to choose.
    virtual QString abSetPointB() const = 0;
    virtual QString abRepeatOn() const = 0;
    // The fixed label without a number; speedTimes() and speedFactor() are the functions that
    // include the rate.
    virtual QString speed() const = 0;
    virtual QString mute() const = 0;
    virtual QString fullscreen() const = 0;
    // Belongs to the same control as lockScreen(), so a change of wording should keep the two
    // matching.
    virtual QString tapToUnlock() const = 0;
    // Plain texts of the player menu and its sheets.
    virtual QString eqNormal() const = 0;
    // The equalizer names from eqNormal() to eqCustom() are for display only. A saved choice
    // should be kept as its own value, because a label changes with the wording or the language.
    virtual QString eqBass() const = 0;
    virtual QString eqTreble() const = 0;
    virtual QString eqVocal() const = 0;
    virtual QString eqNight() const = 0;
    // A sixth equalizer name next to the five before it; a further choice would need its own
    // property, getter and English override.
    virtual QString eqCustom() const = 0;
    virtual QString equalizer() const = 0;
    // Separate from equalizer(), so the reason can be shown without replacing the label.
    virtual QString equalizerUnavailable() const = 0;
    virtual QString aspectFit() const = 0;
    // The five aspect names, from aspectFit() to aspectClassic(), are each a text of their own;
    // aspectRatio() is a separate text and not a sixth choice.
    virtual QString aspectCrop() const = 0;
    virtual QString aspectStretch() const = 0;
    virtual QString aspectWide() const = 0;
    virtual QString aspectClassic() const = 0;
    virtual QString aspectRatio() const = 0;
    virtual QString repeat() const = 0;
    // repeatOff(), repeatOne() and repeatAll() each stand alone and are not endings for repeat(),
    // so a translation can word each state freely.
    virtual QString repeatOff() const = 0;
    virtual QString repeatOne() const = 0;
    virtual QString repeatAll() const = 0;
    virtual QString sleepTimer() const = 0;
    // The text without a value; volumeBoostValue() includes the label and the percentage, so the
    // two must not be joined.
    virtual QString volumeBoost() const = 0;
    virtual QString shuffle() const = 0;
    // The text without a number. queueHeading() already includes its own label, so joining both
    // would repeat it.
    virtual QString queue() const = 0;
    virtual QString audioTrack() const = 0;
    virtual QString keepPlayingInBackground() const = 0;
    // Explains keepPlayingInBackground() and has to be updated with it when the behaviour of that
    // option changes.
    virtual QString keepPlayingInBackgroundHint() const = 0;
    virtual QString pictureInPicture() const = 0;
    virtual QString pictureAndSync() const = 0;
    virtual QString bookmarks() const = 0;
    // Returns the label only and starts no search, so it can be read at any time, as often as a
    // binding needs it.
    virtual QString findSubtitlesOnline() const = 0;
    virtual QString chooseSubtitleFile() const = 0;
    virtual QString takeScreenshot() const = 0;
    // Depends on the same two points as abRepeat(); setAbPointsFirst() is the message for when
    // they are missing.
    virtual QString saveAbClip() const = 0;
    virtual QString castToTv() const = 0;
    virtual QString couldntStartCasting() const = 0;
    // The cast device picker and the cast overlay.
    virtual QString castSearching() const = 0;
    // A different text from castSearching(), so the device picker can tell a finished search
    // without results from one still running.
    virtual QString castNothingFound() const = 0;
    virtual QString stopCasting() const = 0;
    // Has no Q_PROPERTY, and a plain virtual is invisible to QML, so only C++ can read it. Showing
    // it from QML needs a property or a C++ object that passes it on.
    virtual QString googleCastKind() const = 0;
    // Likewise for C++ only. It is the label beside googleCastKind() and not an identifier, so
    // code should not compare against it to find out the kind of a device.
    virtual QString dlnaKind() const = 0;
    // Screenshots of the player.
    virtual QString savedToPictures() const = 0;
    // Readable from C++ only, like savedToPictures(); the pair covers the two outcomes of one
    // screenshot.
    virtual QString couldntTakeScreenshot() const = 0;
    // Clips of the player.
    virtual QString setAbPointsFirst() const = 0;
    // The one clip text with a property, so QML can read it directly. The other three,
    // setAbPointsFirst(), savedToMovies() and couldntSaveClip(), are reached from C++ only.
    virtual QString savingClip() const = 0;
    virtual QString savedToMovies() const = 0;
    // Names no reason; whatever caused the failure has to be logged or shown separately, since the
    // text takes no argument.
    virtual QString couldntSaveClip() const = 0;
    // The floating picture's restore control.
    virtual QString restoreWindow() const = 0;
    // A fixed label; the name of the other application is not known here and cannot be inserted.
    virtual QString openWithAnotherApp() const = 0;
    virtual QString pictureBrightness() const = 0;
    virtual QString pictureContrast() const = 0;
    virtual QString pictureSaturation() const = 0;
    virtual QString frameByFrame() const = 0;
    // Returns a label for the control and does not move the picture; frameForward() is its
    // opposite.
    virtual QString frameBack() const = 0;
    virtual QString frameForward() const = 0;
    virtual QString rotatePicture() const = 0;
    virtual QString mirrorPicture() const = 0;
    // Resets nothing despite its name: it is a const getter for a label.
    virtual QString reset() const = 0;
    virtual QString sleepOff() const = 0;
    // The music player has a text of its own, sleepAtSongEnd(), so the two can speak of different
    // things ending.
    virtual QString sleepAtEnd() const = 0;
    virtual QString nowPlayingHeading() const = 0;
    virtual QString lyricsAction() const = 0;
    virtual QString sleepOther() const = 0;
    virtual QString sleepAtSongEnd() const = 0;
    // Takes no number, so the caller puts the value beside it and the order of number and word is
    // fixed outside the catalogue. sleepMinutes() is the form that leaves the order to the
    // translation.
    virtual QString minutesSuffix() const = 0;
    virtual QString saveAsPlaylist() const = 0;
    virtual QString nowPlayingLook() const = 0;
    // lookRecord(), lookCover() and lookFull() are the labels of the choices; they are for display
    // and should not be saved as the chosen setting.
    virtual QString lookRecord() const = 0;
    virtual QString lookCover() const = 0;
    virtual QString lookFull() const = 0;
    virtual QString crossfadeBetweenSongs() const = 0;
    virtual QString stopAction() const = 0;
    // An answer without a result, to be kept apart from lyricsLookupFailed(), where no answer was
    // obtained. Mixing them up would tell the user to stop trying after a mere connection problem.
    virtual QString noLyricsFound() const = 0;
    virtual QString lyricsLookupFailed() const = 0;
    virtual QString noBookmarksYet() const = 0;
    // Another text than deleteAction(), so a control with an icon and a button with words can
    // differ in length.
    virtual QString deleteTooltip() const = 0;
    // Labels of the sort orders of the video lists (library).
    virtual QString sortDateNewest() const = 0;
    // The labels of the video lists come in pairs, one for each direction of date, name, duration
    // and size, eight in all. A new sort key therefore needs two texts.
    virtual QString sortDateOldest() const = 0;
    virtual QString sortNameAZ() const = 0;
    virtual QString sortNameZA() const = 0;
    // Says which end comes first and not "ascending" or "descending", so the label has to be
    // matched to the direction the list really uses.
    virtual QString sortDurationLongest() const = 0;
    virtual QString sortDurationShortest() const = 0;
    virtual QString sortSizeLargest() const = 0;
    virtual QString sortSizeSmallest() const = 0;
    // The music sort order of its own, and the names of song groups without a tag (music).
    virtual QString sortArtistAZ() const = 0;
    // A name for display only. Grouping or saving songs by this text would merge them with an
    // album that is really called so, and would break when the wording changes.
    virtual QString unknownAlbum() const = 0;
    virtual QString unknownArtist() const = 0;
    // Opposite of lyricsShowSooner(). The direction is in the text alone, so swapping the two
    // would leave working controls with the wrong labels.
    virtual QString lyricsShowLater() const = 0;
    virtual QString lyricsShowSooner() const = 0;
    // Differs from noLyricsFound(), which speaks of a search; the two are separate so that a song
    // not searched for yet is not reported as a failure.
    virtual QString lyricsNoneYet() const = 0;
    virtual QString lyricsFindOnline() const = 0;
    virtual QString lyricsEdit() const = 0;
    virtual QString lyricsRemove() const = 0;
    virtual QString lyricsEditorHint() const = 0;
    // Reports the failed save of edited lyrics and should not be used for a failed search, for
    // which lyricsLookupFailed() exists.
    virtual QString lyricsNotSaved() const = 0;
    // The third name for a missing tag, after unknownAlbum() and unknownArtist(); like them it is
    // no substitute for checking whether the tag is empty.
    virtual QString unknownGenre() const = 0;
    // Texts of the subtitle and audio-track sheets and the subtitle search (player).
    virtual QString subtitlesOff() const = 0;
    // Takes no number, so the caller appends what follows. The order is then the same in every
    // language, unlike in the functions that take their values as arguments.
    virtual QString subtitleTrackPrefix() const = 0;
    virtual QString subtitleFontSize() const = 0;
    virtual QString subtitleColor() const = 0;
    virtual QString subtitlePosition() const = 0;
    virtual QString subtitleBackground() const = 0;
    virtual QString subtitleOutline() const = 0;
    virtual QString subtitleBold() const = 0;
    // The three positions, low, raised and high, are named and not given as numbers; a new
    // position needs a label here besides its value in the player.
    virtual QString subtitlePositionLow() const = 0;
    virtual QString subtitlePositionRaised() const = 0;
    virtual QString subtitlePositionHigh() const = 0;
    // Works like subtitleTrackPrefix(): the rest of the name is added by the caller, including any
    // space the text itself does not hold.
    virtual QString audioTrackPrefix() const = 0;
    virtual QString subtitleAdded() const = 0;
    // A refusal before the player is involved can use this text, while subtitleUnreadable() is for
    // a file the player turned down.
    virtual QString notASubtitleFile() const = 0;
    // The player refused a subtitle file (not one it can read).
    virtual QString subtitleUnreadable() const = 0;
    virtual QString subtitleSearchHint() const = 0;
    // An empty result and not an error. The four texts after it, from subtitleNoKey() to
    // subtitleNetwork(), are the failures of the search.
    virtual QString noSubtitlesFound() const = 0;
    virtual QString subtitleNoKey() const = 0;
    // Kept apart from subtitleNoKey() because a missing key and a refused one call for different
    // action by the user.
    virtual QString subtitleBadKey() const = 0;
    virtual QString subtitleQuota() const = 0;
    // One fixed text for the connection, without an error code; details for a log have to be taken
    // from the error itself.
    virtual QString subtitleNetwork() const = 0;
    // The name of a song that has no title (music).
    virtual QString song() const = 0;
    // Plain texts of the music tab, its song lists and screens.
    virtual QString musicTabSongs() const = 0;
    // The four tab names are for display; code that remembers the open tab should store its own
    // value and not this text.
    virtual QString musicTabAlbums() const = 0;
    virtual QString musicTabArtists() const = 0;
    virtual QString musicTabGenres() const = 0;
    virtual QString searchSongsHint() const = 0;
    virtual QString noMusicFound() const = 0;
    // A fixed text without the number of songs, so it can be shown when the count is unknown.
    virtual QString addedSomeRefresh() const = 0;
    // The favourites of the video side have their own text, noFavoritesYet(), since each list
    // speaks of its own kind of item.
    virtual QString noFavoriteSongsYet() const = 0;
    virtual QString favoriteSongsHint() const = 0;
    virtual QString noSongsPlayedYet() const = 0;
    virtual QString historyShortcut() const = 0;
    virtual QString lastAdded() const = 0;
    virtual QString mostPlayed() const = 0;
    virtual QString importPlaylistM3u() const = 0;
    // Any limit this text mentions is part of the wording, as it takes no argument; a change of
    // the limit in the code has to be matched here by hand.
    virtual QString hideShortClips() const = 0;
    virtual QString hideCallRecordings() const = 0;
    virtual QString splitArtistsOption() const = 0;
    virtual QString replayGainOption() const = 0;
    virtual QString pauseFadeOption() const = 0;
    // Reads like an action but only labels it. importPlaylistM3u() is the label for the other
    // direction.
    virtual QString exportAsM3u() const = 0;
    virtual QString leaveFolderOut() const = 0;
    virtual QString noSongsOfFileHere() const = 0;
    // Returns the label of an undo and undoes nothing; the work is done where the label is used.
    virtual QString undoAction() const = 0;
    virtual QString playNextAction() const = 0;
    virtual QString addToQueueAction() const = 0;
    // The choice between this and removeFromFavorites() depends on the current state of the song,
    // which the caller has to look up; the catalogue holds no state.
    virtual QString addToFavorites() const = 0;
    virtual QString removeFromFavorites() const = 0;
    virtual QString songDetails() const = 0;
    virtual QString editTags() const = 0;
    // A third text for an empty play list of the past, next to noSongsPlayedYet() and
    // noVideosOpenedYet(); each belongs to its own screen.
    virtual QString nothingPlayedYet() const = 0;
    virtual QString addSongs() const = 0;
    virtual QString noSongsInPlaylistYet() const = 0;
    // For the case where nothing is left to add, the opposite of noSongsInPlaylistYet(); both
    // lists look empty, but for different reasons.
    virtual QString everySongInPlaylist() const = 0;
    virtual QString editAlbumTags() const = 0;
    virtual QString artistLabel() const = 0;
    virtual QString albumLabel() const = 0;
    virtual QString titleLabel() const = 0;
    // A label separate from artistLabel(), since an album's artist and a song's artist are two
    // different tags.
    virtual QString albumArtistLabel() const = 0;
    virtual QString genreLabel() const = 0;
    virtual QString yearLabel() const = 0;
    // Labels the number alone and says nothing about the accepted input, which has to be checked
    // where the field is read.
    virtual QString trackNumberLabel() const = 0;
    virtual QString changeCover() const = 0;
    virtual QString removeCover() const = 0;
    virtual QString tagsSaved() const = 0;
    // Concerns a failed attempt to write, whereas tagsNotEditable() is for a file on which no
    // attempt makes sense.
    virtual QString tagsSaveFailed() const = 0;
    // Speaks only of the picture, so a bad cover need not be reported as a failure of all tags.
    virtual QString coverUnusable() const = 0;
    virtual QString tagsNotEditable() const = 0;
    // A filter for the file picker, where only the label may be translated: the patterns in it
    // decide which files are offered. It has a property, unlike backupFilesFilter() and
    // allFilesFilter(), so QML can read it directly.
    virtual QString m3uFileFilter() const = 0;

    // Texts of the home screen, its Videos tab and the video tiles (home).
    virtual QString homeTitle() const = 0;
    virtual QString searchVideosHint() const = 0;
    virtual QString searchTooltip() const = 0;
    virtual QString recentTooltip() const = 0;
    virtual QString moreTooltip() const = 0;
    virtual QString sortAction() const = 0;
    virtual QString showAsGrid() const = 0;
    // showAsGrid() and this one name the view a control leads to, so the caller has to show the
    // opposite of the current view.
    virtual QString showAsList() const = 0;
    virtual QString gridColumnsAction() const = 0;
    // The choice without a fixed number of columns, which is why it is a plain text and takes no
    // argument.
    virtual QString gridColumnsAutomatic() const = 0;
    virtual QString tabVideos() const = 0;
    // The tab labels and the section labels such as sectionVideo() are separate sets, so one can
    // be shortened to fit without touching the other.
    virtual QString tabFolders() const = 0;
    virtual QString tabPlaylists() const = 0;
    virtual QString tabFavorites() const = 0;
    virtual QString sectionVideo() const = 0;
    virtual QString sectionMusic() const = 0;
    virtual QString sectionNetwork() const = 0;
    virtual QString sectionMe() const = 0;
    virtual QString untitledVideo() const = 0;
    virtual QString newBadge() const = 0;
    virtual QString continueWatching() const = 0;
    virtual QString noResults() const = 0;
    // Separate from noResults(), so an empty library is not mistaken for a search that matched
    // nothing.
    virtual QString noVideosFound() const = 0;
    virtual QString refreshAction() const = 0;
    // Almost the same name as couldntOpenVideo(), which belongs to the player; this one is the
    // home screen's.
    virtual QString couldNotOpenVideo() const = 0;
    virtual QString permissionNeeded() const = 0;
    virtual QString openSettingsAction() const = 0;
    // Goes with openSettingsAction(): a permission changed in the system's settings is noticed
    // only when it is looked up again.
    virtual QString checkAgainAction() const = 0;

    // The library tabs, the selection and its actions (home).
    virtual QString noFoldersWithVideos() const = 0;
    // For a folder that exists but holds nothing, where noFoldersWithVideos() is about having no
    // folder to list at all.
    virtual QString emptyCreatedFolder() const = 0;
    // Speaks of the list and not of the file; deleteAction() is the label for deleting, and
    // confusing the two would mislead the user about a loss of data.
    virtual QString removeFromList() const = 0;
    virtual QString hideAction() const = 0;
    virtual QString setPinFirst() const = 0;
    // The button beside setPinFirst(), which is the explanation; the settings screen has its own
    // texts for the same step.
    virtual QString setPinAction() const = 0;
    virtual QString hideFolderTitle() const = 0;
    virtual QString cancelAction() const = 0;
    virtual QString noPlaylistsYet() const = 0;
    virtual QString renameAction() const = 0;
    virtual QString deletePlaylistAction() const = 0;
    // The answer that leaves things as they are. It is separate from cancelAction() so a question
    // about deleting can name both outcomes plainly.
    virtual QString keepAction() const = 0;
    virtual QString deleteAction() const = 0;
    virtual QString noFavoritesYet() const = 0;
    virtual QString noFavoritesMessage() const = 0;
    virtual QString dismissTooltip() const = 0;
    virtual QString createNewFolder() const = 0;
    virtual QString newPlaylist() const = 0;
    virtual QString moveCutTooltip() const = 0;
    virtual QString shareTooltip() const = 0;
    virtual QString selectAllAction() const = 0;
    virtual QString addToPlaylistAction() const = 0;
    virtual QString copyAction() const = 0;
    // Labels the action only; whether a folder can be shown on the platform has to be decided by
    // the caller.
    virtual QString showInFolderAction() const = 0;
    virtual QString detailsAction() const = 0;
    virtual QString deleteTitle() const = 0;
    // Covers a partial as well as a complete failure, because it takes no counts; copiedPartial()
    // shows the form used where numbers are wanted.
    virtual QString couldntDeleteAll() const = 0;
    virtual QString needsAndroid10() const = 0;
    // The required system version is part of the getter's name and of its fixed text. A raised
    // requirement needs a new getter, not just new wording, so that no caller shows the wrong
    // version.
    virtual QString needsAndroid11() const = 0;
    virtual QString couldntRestoreAll() const = 0;
    virtual QString couldntCreateFolder() const = 0;
    virtual QString manageMediaTitle() const = 0;
    virtual QString manageMediaMessage() const = 0;
    virtual QString notNowAction() const = 0;
    // Move and copy have separate questions, so the same folder picker has to be given the text of
    // the action it was opened for.
    virtual QString moveToWhichFolder() const = 0;
    virtual QString copyToWhichFolder() const = 0;
    // A fixed text without progress numbers, usable before the first file is done; moved() and
    // movedPartial() report the counts at the end.
    virtual QString movingProgress() const = 0;
    virtual QString copyingProgress() const = 0;
    // Takes no counts and so suits a move in which nothing succeeded; for a move that got part of
    // the way, movedPartial() names both numbers.
    virtual QString couldntMove() const = 0;
    virtual QString couldntCopy() const = 0;
    virtual QString newFolderEntry() const = 0;
    virtual QString saveAction() const = 0;
    // The dialog's heading, separate from renameAction(), so heading and button can be worded
    // differently.
    virtual QString renameTitle() const = 0;
    virtual QString couldntRename() const = 0;
    virtual QString newFolderTitle() const = 0;
    virtual QString folderNameHint() const = 0;
    // Names one fixed folder. Where the parent folder can vary, createdUnder() has to be used, or
    // the text would name the wrong place.
    virtual QString createdUnderMovies() const = 0;
    virtual QString createAction() const = 0;
    virtual QString addToWhichPlaylist() const = 0;
    // A notice about one playlist's content; addedToPlaylist() should not be called with 0 instead
    // of it.
    virtual QString alreadyInPlaylist() const = 0;
    virtual QString playlistNameHint() const = 0;
    virtual QString enterName() const = 0;
    // Separate from enterName(), so a folder and a playlist can each ask for their own kind of
    // name.
    virtual QString enterFolderName() const = 0;
    // Gives no limit through an argument, so any number in the text has to be kept equal to the
    // check that leads to it.
    virtual QString nameTooLong() const = 0;
    virtual QString nameNotAllowed() const = 0;
    // Tells the user where the shared content went; it should follow only after the clipboard has
    // really been filled.
    virtual QString sharedToClipboard() const = 0;
    virtual QString playAllTooltip() const = 0;
    virtual QString removeFromPlaylist() const = 0;
    virtual QString playlistEmpty() const = 0;
    virtual QString noVideosInFolder() const = 0;
    virtual QString clearAllAction() const = 0;
    // The one age text without a number; minutesAgo(), hoursAgo() and daysAgo() take over once
    // there is something to count.
    virtual QString justNow() const = 0;
    virtual QString noVideosOpenedYet() const = 0;
    // For an entry whose video is gone, while noVideosOpenedYet() is for a list without entries.
    virtual QString videoNoLongerFound() const = 0;
    virtual QString clearRecentMessage() const = 0;
    virtual QString detailName() const = 0;
    // The labels from detailName() to detailFormat() carry no value, so the values are formatted
    // and placed beside them by the caller.
    virtual QString detailLocation() const = 0;
    virtual QString detailSize() const = 0;
    virtual QString detailResolution() const = 0;
    virtual QString detailDuration() const = 0;
    virtual QString detailDate() const = 0;
    virtual QString detailFormat() const = 0;
    virtual QString okAction() const = 0;
    virtual QString foldersOnThisPc() const = 0;
    // Only these two texts speak of a PC; a platform with other wording would need its own getters
    // and a choice in the caller.
    virtual QString foldersOnThisPcHint() const = 0;
    virtual QString videoFoldersTitle() const = 0;
    // Video and music folders have separate headings but share noFoldersYet() and
    // addFolderAction(), so those two must stay neutral about the kind of folder.
    virtual QString musicFoldersTitle() const = 0;
    virtual QString noFoldersYet() const = 0;
    virtual QString addFolderAction() const = 0;
    virtual QString removeTooltip() const = 0;
    virtual QString recycleBinTitle() const = 0;
    virtual QString recycleBinEmpty() const = 0;
    virtual QString restoreAction() const = 0;
    // The opposite of restoreAction() and final for the user, so its wording should stay clearly
    // different from the ordinary deleteAction().
    virtual QString deleteForeverAction() const = 0;

    // Plain texts of the network tab and its screens.
    virtual QString openStreamUrl() const = 0;
    virtual QString openStreamUrlSubtitle() const = 0;
    virtual QString networkReceiveOverWifi() const = 0;
    // A second text beneath networkReceiveOverWifi(); the two are shown as separate strings and
    // must not be merged into one sentence.
    virtual QString networkReceiveOverWifiSubtitle() const = 0;
    virtual QString mediaServersHeading() const = 0;
    virtual QString searchAgainTooltip() const = 0;
    virtual QString searchingServers() const = 0;
    // An empty result of the search, with its advice in noMediaServersHint(). A missing network
    // has its own pair, notOnWifi() and notOnWifiHint(), because searching again does not help
    // there.
    virtual QString noMediaServers() const = 0;
    virtual QString noMediaServersHint() const = 0;
    virtual QString notOnWifi() const = 0;
    virtual QString notOnWifiHint() const = 0;
    virtual QString unpinAction() const = 0;
    // The label for an entry not pinned yet; unpinAction() is for one that is, and the caller has
    // to look up which applies.
    virtual QString pinToTopAction() const = 0;
    virtual QString webDavHeading() const = 0;
    virtual QString addWebDavServer() const = 0;
    virtual QString noWebDavServers() const = 0;
    virtual QString recentStreams() const = 0;
    // recentStreamsCleared() confirms an act of clearing, while this text describes the empty list
    // whatever the reason.
    virtual QString noRecentStreams() const = 0;
    virtual QString streamUrlHint() const = 0;
    // Concerns text that cannot be used as an address at all; a valid one that fails to play is
    // the case for couldntPlayLink().
    virtual QString invalidStreamUrl() const = 0;
    virtual QString pasteTooltip() const = 0;
    virtual QString advancedHeaders() const = 0;
    virtual QString userAgentLabel() const = 0;
    // Keeps the spelling of the HTTP header, Referer, which has been written that way since the
    // standard defined it; correcting the name would only make it harder to find.
    virtual QString refererLabel() const = 0;
    virtual QString playAction() const = 0;
    virtual QString copyLinkAction() const = 0;
    // Should be shown after the copy has been made; the getter itself does not touch the
    // clipboard.
    virtual QString linkCopied() const = 0;
    virtual QString removedFromList() const = 0;
    virtual QString recentStreamsCleared() const = 0;
    virtual QString couldntStartDownload() const = 0;
    virtual QString couldntSaveServer() const = 0;
    virtual QString searchFolderHint() const = 0;
    // A sort choice without a direction: it stands for keeping the order in which the server
    // listed the entries.
    virtual QString sortServerOrder() const = 0;
    virtual QString couldntLoad() const = 0;
    // An empty place that loaded properly, to be kept apart from couldntLoad(), after which trying
    // again can help.
    virtual QString nothingHere() const = 0;
    virtual QString webDavAddressLabel() const = 0;
    virtual QString webDavAddressHint() const = 0;
    virtual QString webDavUserLabel() const = 0;
    virtual QString webDavPasswordLabel() const = 0;
    virtual QString connectAction() const = 0;
    // A check of what was typed, made before any connection; the four texts after it describe what
    // came of trying to connect.
    virtual QString notAWebAddress() const = 0;
    virtual QString webDavUnreachable() const = 0;
    // A refused login, to be told apart from webDavUnreachable(), since here the server did answer
    // and only the user name or password needs another look.
    virtual QString webDavUnauthorized() const = 0;
    virtual QString webDavNotFound() const = 0;
    // The address answered but not as a WebDAV server, so asking for the password again would not
    // help.
    virtual QString webDavNotWebDav() const = 0;
    // A success with nothing to list, not an error; webDavNotFound() is for a folder that does not
    // exist.
    virtual QString webDavFolderEmpty() const = 0;
    virtual QString searchChannelsHint() const = 0;
    virtual QString allChannels() const = 0;
    virtual QString noChannels() const = 0;
    virtual QString downloadsTitle() const = 0;
    virtual QString downloadFinished() const = 0;
    virtual QString downloadFailed() const = 0;
    // Names its cause, while downloadFailed() is the general text; the more exact one should be
    // checked for first.
    virtual QString downloadNoSpace() const = 0;

    // Plain texts of the settings, backup, PIN and update screens.
    virtual QString backupNotValid() const = 0;
    // Separate from backupNotValid(): that one concerns the file chosen by the user, this one the
    // reading of the program's own library.
    virtual QString libraryReadFailed() const = 0;
    // The one text between the backup and settings groups without a property or a note of its own;
    // QML cannot read it, so C++ has to hand it on.
    virtual QString folderNotShown() const = 0;
    // File picker filters, each a label and its patterns in brackets.
    virtual QString backupFilesFilter() const = 0;
    // Only the words may be translated, since the pattern in brackets is read by the file picker.
    // Like backupFilesFilter() it has no property and is for C++ callers.
    virtual QString allFilesFilter() const = 0;
    virtual QString settingsTitle() const = 0;
    virtual QString backupRestoreHeading() const = 0;
    virtual QString exportBackupAction() const = 0;
    virtual QString exportBackupSubtitle() const = 0;
    virtual QString importBackupAction() const = 0;
    virtual QString hiddenFoldersTitle() const = 0;
    // For a PIN that exists already; setPinAction() is the label for setting the first one, so the
    // caller has to know the state.
    virtual QString changePinAction() const = 0;
    // This and setPinHereSubtitle() describe the two states of the same entry, and showing the
    // wrong one would misstate whether a PIN is set.
    virtual QString pinIsSetSubtitle() const = 0;
    virtual QString setPinHereSubtitle() const = 0;
    virtual QString removePinAction() const = 0;
    virtual QString pinHint() const = 0;
    // The PIN dialogs have a title for each step: the current PIN, the new one and its repetition.
    // enterPinTitle() is a further one for a plain request.
    virtual QString enterCurrentPinTitle() const = 0;
    virtual QString newPinTitle() const = 0;
    virtual QString enterPinAgainTitle() const = 0;
    // A rejected format, to be reported before the repetition is asked for; pinsDontMatch() is
    // about two entries that differ.
    virtual QString pinMustBeDigits() const = 0;
    virtual QString pinsDontMatch() const = 0;
    virtual QString pinSetMessage() const = 0;
    // Says nothing about further tries or waiting; once entry is blocked, pinLocked() gives the
    // seconds left.
    virtual QString wrongPin() const = 0;
    virtual QString enterPinTitle() const = 0;
    virtual QString noHiddenFolders() const = 0;
    virtual QString showAction() const = 0;
    virtual QString checkingForUpdates() const = 0;
    // A check that gave no answer. latestVersion() must not be shown in its place, since that
    // would claim the program is up to date.
    virtual QString updateCheckFailed() const = 0;
    virtual QString latestVersion() const = 0;
    virtual QString updateDownloadNote() const = 0;
    virtual QString laterAction() const = 0;
    // The opposite answer to laterAction(); it labels the button only and starts no download.
    virtual QString downloadAction() const = 0;

    // Plain texts of the Me tab, the settings screen and the licence page.
    virtual QString meNotSignedIn() const = 0;
    virtual QString accountsUnavailable() const = 0;
    virtual QString themeTitle() const = 0;
    // Follows the system's setting and so is a choice in its own right, not another name for
    // themeLight() or themeDark().
    virtual QString themeSystem() const = 0;
    virtual QString themeLight() const = 0;
    virtual QString themeDark() const = 0;
    virtual QString themeBlack() const = 0;
    virtual QString aboutHeading() const = 0;
    // Labels the entry; the version number itself has to come from elsewhere, because this getter
    // takes no argument.
    virtual QString versionTitle() const = 0;
    virtual QString checkForUpdatesAction() const = 0;
    virtual QString openSourceLicenses() const = 0;
    virtual QString licensesIntro() const = 0;
    virtual QString accentColorLabel() const = 0;
    virtual QString wallpaperColor() const = 0;
    virtual QString alwaysOpenExternallyTitle() const = 0;
    virtual QString alwaysOpenExternallySubtitle() const = 0;
    virtual QString subtitleKeyTitle() const = 0;
    // keySet() and keyNotSet() tell only whether a key is stored. The key itself is never passed
    // to the catalogue, so it cannot appear in a text by way of it.
    virtual QString keySet() const = 0;
    virtual QString keyNotSet() const = 0;
    virtual QString subtitleKeyHint() const = 0;
    // A failure to store the key and not a refusal by the service, for which subtitleBadKey()
    // exists.
    virtual QString subtitleKeyNotSaved() const = 0;
    virtual QString gesturesHeading() const = 0;
    // The gesture texts describe behaviour that is implemented elsewhere, so a changed gesture
    // needs its description changed here by hand.
    virtual QString gestureDoubleTap() const = 0;
    virtual QString gestureHold() const = 0;
    virtual QString gestureSwipe() const = 0;
    virtual QString gestureSeek() const = 0;
    virtual QString trashSubtitle() const = 0;
    virtual QString publicDomain() const = 0;

    // Plain texts of the Me section's account card, its account actions and their messages.
    virtual QString accountLogInPrompt() const = 0;
    virtual QString accountSignedIn() const = 0;
    // Goes with resendLinkAction(); accountVerificationSent() is the answer afterwards and
    // includes the address.
    virtual QString accountNotVerified() const = 0;
    virtual QString resendLinkAction() const = 0;
    virtual QString backUpToAccountAction() const = 0;
    virtual QString restoreFromAccountAction() const = 0;
    // Stands in for cloudBackupLast() when there is no moment to show, which spares the caller an
    // empty argument.
    virtual QString notBackedUpYet() const = 0;
    virtual QString changePasswordAction() const = 0;
    virtual QString currentPasswordLabel() const = 0;
    virtual QString newPasswordLabel() const = 0;
    // States the password rule in fixed words, so it has to be kept equal to the rule that is
    // really enforced.
    virtual QString passwordRuleNote() const = 0;
    virtual QString passwordChanged() const = 0;
    virtual QString showPasswordTooltip() const = 0;
    // Names what the control will do, so it belongs to a password that is visible at the moment;
    // showPasswordTooltip() is for a hidden one.
    virtual QString hidePasswordTooltip() const = 0;
    virtual QString signOutAction() const = 0;
    virtual QString signOutQuestion() const = 0;
    virtual QString deleteAccountAction() const = 0;
    virtual QString deleteAccountWithPassword() const = 0;
    // The choice between this and deleteAccountWithPassword() depends on how the user signed in,
    // as an account without a password cannot confirm with one.
    virtual QString deleteAccountWithGoogle() const = 0;
    // A further password label beside currentPasswordLabel(), newPasswordLabel() and
    // webDavPasswordLabel(); the first two tell apart the fields of a password change.
    virtual QString passwordLabel() const = 0;
    virtual QString accountDeleted() const = 0;
    virtual QString backedUpToAccount() const = 0;
    // Replaces cloudBackupReplace() when nothing can be restored, since that question needs the
    // moment of a backup.
    virtual QString accountHasNoBackup() const = 0;
    virtual QString replaceAction() const = 0;
    virtual QString accountInvalidEmail() const = 0;
    // Speaks of the credentials as a whole, so the user is not told which part was wrong;
    // wrongPassword() is for places where the account is already known.
    virtual QString accountWrongCredentials() const = 0;
    virtual QString accountEmailInUse() const = 0;
    virtual QString accountWeakPassword() const = 0;
    virtual QString accountNetwork() const = 0;
    virtual QString accountTooManyRequests() const = 0;
    // The text for an error that fits none of the named account errors. A new kind of error falls
    // back to it until it gets a property, a getter and its own case in the caller.
    virtual QString accountUnknownError() const = 0;
    virtual QString wrongPassword() const = 0;

    // The account screen and the PIN's recovery by the account password.
    virtual QString logInAction() const = 0;
    virtual QString signUpAction() const = 0;
    virtual QString emailLabel() const = 0;
    virtual QString forgotPasswordAction() const = 0;
    virtual QString switchToLogIn() const = 0;
    // Counterpart of switchToLogIn(): each is shown in the other mode, so the caller picks the one
    // for the mode it would change to.
    virtual QString switchToSignUp() const = 0;
    virtual QString enterEmailAndPassword() const = 0;
    // Asks for the address alone, as sending a reset needs no password; enterEmailAndPassword() is
    // for logging in and signing up.
    virtual QString enterEmailFirst() const = 0;
    virtual QString forgotPinAction() const = 0;
    // Explains a way back in by the account password, so it helps only a user who has an account
    // with one.
    virtual QString pinRecoveryHelp() const = 0;

protected:
    // Protected so that only derived catalogues can be built. It also keeps QML on create(): for a
    // singleton type with a usable default constructor the engine would build its own object and
    // pass by the catalogue chosen with setCurrent().
    AppStrings();
};
