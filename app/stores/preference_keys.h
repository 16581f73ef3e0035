#pragma once

// The preference keys of the library's and music's stores, each exactly as stored. Code and tests
// use these constants only; a key never appears as a literal anywhere else.

#include <QString>

namespace PreferenceKeys {

// RecentStore: JSON array of recent videos, newest first.
inline const QString recentOpened = QStringLiteral("recent_opened_v1");
// StreamProgressStore: JSON object of address to [position ms, duration ms].
inline const QString streamProgress = QStringLiteral("stream_progress_v1");
// StreamHistoryStore: JSON array of streams, and the legacy list of URL texts it replaced.
inline const QString streamHistory = QStringLiteral("stream_history_v2");
inline const QString streamHistoryLegacy = QStringLiteral("stream_history_v1");
// PinnedServerStore: list of media-server ids.
inline const QString dlnaPinned = QStringLiteral("dlna_pinned_v1");

// HiddenFoldersStore: the hidden folder ids and everything about the PIN.
inline const QString hiddenFolderIds = QStringLiteral("hidden_folder_ids_v1");
inline const QString pinSalt = QStringLiteral("hidden_folders_pin_salt_v2");
inline const QString pinHash = QStringLiteral("hidden_folders_pin_hash_v3");
// Legacy forms, read only to carry the PIN over to the current form.
inline const QString pinHashLegacy = QStringLiteral("hidden_folders_pin_hash_v2");
inline const QString pinLegacy = QStringLiteral("hidden_folders_pin");
inline const QString pinFailures = QStringLiteral("hidden_folders_pin_failures");
inline const QString pinLockedUntil = QStringLiteral("hidden_folders_pin_locked_until");
inline const QString pinRecoveryAccount = QStringLiteral("hidden_folders_pin_recovery_account");

// PlaylistStore's two instances.
inline const QString videoPlaylists = QStringLiteral("playlists_v1");
inline const QString musicPlaylists = QStringLiteral("music_playlists_v1");

// VideoMemoryStore: per-video track choices and bookmarks.
inline const QString videoChoices = QStringLiteral("video_choices_v1");
inline const QString videoBookmarks = QStringLiteral("video_bookmarks_v1");

// FavoritesStore: list of video ids.
inline const QString favoriteVideoIds = QStringLiteral("favorite_video_ids_v1");

// CreatedFoldersStore: list of the relative paths of the folders created in the app.
inline const QString createdFolders = QStringLiteral("created_folders_v1");

// Single settings of the library (SortPreference, ViewPreference and SettingsService).
inline const QString librarySortOrder = QStringLiteral("library_sort_order");
inline const QString libraryGridColumns = QStringLiteral("library_grid_columns");
inline const QString libraryListView = QStringLiteral("library_list_view");
inline const QString alwaysOpenExternally = QStringLiteral("always_open_externally");
inline const QString manageMediaOffered = QStringLiteral("manage_media_offered");

// The music stores (MusicSessionStore, MusicResumeStore, MusicRecentStore, MusicPlayCountStore,
// MusicFavoritesStore) and options (MusicPrefs, MusicReplayGain).
inline const QString musicSession = QStringLiteral("music_session_v1");
inline const QString musicSessionPosition = QStringLiteral("music_session_position");
inline const QString longSongPositions = QStringLiteral("long_song_positions_v1");
inline const QString recentSongIds = QStringLiteral("recent_song_ids_v1");
inline const QString songPlayCounts = QStringLiteral("song_play_counts_v1");
inline const QString favoriteSongIds = QStringLiteral("favorite_song_ids_v1");
// A string list without a version suffix, unlike every other list key.
inline const QString musicExcludedFolders = QStringLiteral("music_excluded_folders");
inline const QString musicFade = QStringLiteral("music_fade");
inline const QString musicSplitArtists = QStringLiteral("music_split_artists");
inline const QString musicHideRecordings = QStringLiteral("music_hide_recordings");
inline const QString musicHideShort = QStringLiteral("music_hide_short");
inline const QString musicSort = QStringLiteral("music_sort");
inline const QString musicReplayGain = QStringLiteral("music_replay_gain");
// The lyrics service: per-song timing offsets and the lyrics web service's address.
inline const QString lyricsOffsets = QStringLiteral("lyrics_offsets_v1");
inline const QString lyricsAddress = QStringLiteral("lyrics_address");

// Appended to a key to keep aside a stored value that could not be read, before a store
// replaces it (see PreferenceBatch::keepAside).
inline const QString damagedSuffix = QStringLiteral(".damaged");

} // namespace PreferenceKeys
