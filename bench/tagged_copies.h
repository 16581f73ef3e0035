#pragma once

// Many tagged copies of a few generated songs for the music benchmarks: the copies that follow
// each other with the same source go to one ffmpeg run, a few runs at once. Plain function;
// blocks the calling thread until every run has ended.

#include "support/media_fixtures.h"

#include <QString>

#include <functional>

namespace bench {

// Makes copy i (0 to count - 1) as copyAt(i) of sourceOf(i) under root, at most perRun copies a
// run and four runs at a time; false when any run failed.
bool makeTaggedCopies(const QString& root, int count, int perRun,
                      const std::function<QString(int)>& sourceOf,
                      const std::function<testing_support::MediaFixtures::TaggedCopy(int)>& copyAt);

} // namespace bench
