// Saves two versions of a song over it in turn, without end, until killed: the crash test of
// song saves (song_writes_test.cpp) kills it at random moments.
// Usage: song_replace_child SONG FIRST SECOND

#include "host/platform/song_file_replace.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: song_replace_child SONG FIRST SECOND\n");
        return 2;
    }
    const QString song = QString::fromLocal8Bit(argv[1]);
    const QString versions[2] = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
    // The test starts its clock once the saves begin.
    std::puts("saving");
    std::fflush(stdout);
    for (unsigned round = 0;; ++round) {
        if (!SongFileReplace::replace(song, versions[round % 2])) {
            return 1;
        }
    }
}
