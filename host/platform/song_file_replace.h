#pragma once

// Puts new bytes in place of a song's file so that a crash at any moment leaves either the old
// file or the new one, never a mix: the bytes go to a temporary file in the song's own folder,
// which gets the song's mode, is flushed to the disk and then renamed over the song (the folder
// flushed after). The temporary file is hidden and does not end in an audio extension, so a scan
// never takes it for a song, and its name is the same for every save of one song, so a save cut
// short leaves at most that one file behind, which the next save of the song replaces. Any
// thread; callers serialise saves of the same song.

#include <QString>
#include <QStringList>

class SongFileReplace {
public:
    // Whether the song may be rewritten: a plain absolute path of a regular file (a link is
    // refused: renaming over it would replace the link, not its file) that this process may
    // write, in a folder it may write, inside one of the folders (links in them resolved).
    static bool permitted(const QString& path, const QStringList& folders);

    // Replaces the song's file by a copy of the source file's bytes, keeping the song's mode.
    // False, with the song untouched and no temporary file left, when anything fails.
    static bool replace(const QString& song, const QString& source);

    // The temporary file a save of the song writes first: ".vexalune-tags-<16 hex digits>.tmp"
    // beside it, the digits from a hash of its name.
    static QString temporaryPath(const QString& song);
};
