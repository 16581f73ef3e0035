#pragma once

// The text of the probe cache file "media_details_v1.json": one JSON object whose members are
// the files' exact paths, each holding [size, modified, details] (two integers and an object of
// probe keys). Stateless; every function may be called on any thread (the cache calls them on a
// background worker).

#include "app/library/scan/probe_cache_entry.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

class ProbeCacheFile {
public:
    ProbeCacheFile() = delete;

    // The entries of a cache file, or none when the text is not a JSON object (damaged). Members
    // that are not of the [integer, integer, object, ...] form are left out: they would be probed
    // again anyway. Numbers keep their kind (1 stays an integer, 1.0 a fraction).
    //
    // The common case goes through a reader specialised for this file's shape; whatever it is
    // not sure about is decided by the general JSON library, so both give the same answer.
    static std::optional<ProbeCacheEntries> decode(QByteArrayView text);

    // The same through the general JSON library alone (nlohmann's event parser).
    static std::optional<ProbeCacheEntries> decodeWithLibrary(QByteArrayView text);

    // The specialised reader alone: none also when it gives up on something it does not handle
    // (the library then decides).
    static std::optional<ProbeCacheEntries> decodeFast(QByteArrayView text);

    // The file's text, members sorted by path; UTF-8, with what JSON cannot hold (infinite
    // numbers, byte values) written as null.
    static QByteArray encode(const ProbeCacheEntries& entries);
};
