#pragma once

// The music options in the preferences store: excluded folders ("music_excluded_folders", a list
// of folder paths sorted ascending), the pause and resume fade ("music_fade", default on), split
// artist names ("music_split_artists", off), leaving out voice recordings
// ("music_hide_recordings", on) and songs under 30 s ("music_hide_short", on), and the song-list
// order ("music_sort", a MusicSort name, titleAZ by default and for a name it does not know).
// Static; UI thread.
//
// Getters answer the default for an absent value and for one of another type; a setter keeps
// such a value aside (key + ".damaged") when it replaces it. Setters throw PreferenceWriteError
// when the preferences store refuses the write.

#include "app/music/music_sort.h"

#include <QSet>
#include <QString>

class MusicPrefs {
public:
    MusicPrefs() = delete;

    static QSet<QString> excludedFolders();
    static void setExcludedFolders(const QSet<QString>& folders);
    static bool fade();
    static void setFade(bool on);
    static bool splitArtists();
    static void setSplitArtists(bool on);
    static bool hideRecordings();
    static void setHideRecordings(bool on);
    static bool hideShort();
    static void setHideShort(bool on);
    static MusicSort sort();
    static void setSort(MusicSort sort);
};
