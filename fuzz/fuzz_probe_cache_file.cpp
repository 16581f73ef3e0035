// The probe cache file's readers: the specialised reader must agree with the JSON library on
// every text it accepts, neither may crash, and what is written reads back the same.

#include "app/library/probe_cache_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto fast = ProbeCacheFile::decodeFast(text);
    const auto library = ProbeCacheFile::decodeWithLibrary(text);
    if (fast && (!library || *fast != *library)) {
        std::abort();
    }
    if (library) {
        const auto again = ProbeCacheFile::decodeFast(ProbeCacheFile::encode(*library));
        if (!again || *again != *library) {
            std::abort();
        }
    }
    return 0;
}
