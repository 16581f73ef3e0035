#pragma once

// Many tagged copies of a few generated songs for the music benchmarks: the copies that follow
// each other with the same source go to one ffmpeg run, a few runs at once, and the place and
// tags of each song of their library. Plain functions; makeTaggedCopies blocks the calling thread
// until every run has ended.

#include "support/media_fixtures.h"

#include <QString>

#include <functional>

namespace bench {

// Makes copy i (0 to count - 1) as copyAt(i) of sourceOf(i) under root, at most perRun copies a
// run and four runs at a time; false when any run failed.
bool makeTaggedCopies(const QString& root, int count, int perRun,
                      const std::function<QString(int)>& sourceOf,
                      const std::function<testing_support::MediaFixtures::TaggedCopy(int)>& copyAt);

// Song i's place and tags in the music benchmarks' library: `folders` folders, 400 albums of 25
// songs, 300 artists (a tenth of the songs by two of them together), 12 genres (some combined).
// With discs, each album lies over two discs, its tracks counted on each.
testing_support::MediaFixtures::TaggedCopy librarySong(int i, int folders, bool discs);

} // namespace bench
