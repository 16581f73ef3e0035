// The probe cache file's readers: the specialised reader must agree with the JSON library on
// every text it accepts, neither may crash, and what is written reads back the same. Every entry
// read then becomes the video asset and the song row a scan makes of it, which must not overflow
// on any number a damaged file holds.

#include "app/library/scan/desktop_asset.h"
#include "app/library/scan/desktop_audio_info.h"
#include "app/library/scan/probe_cache_file.h"
#include "app/media/audio_info.h"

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
        for (auto it = library->cbegin(); it != library->cend(); ++it) {
            const ProbeCacheEntry& entry = it.value();
            for (const bool audio : {false, true}) {
                const DesktopAssetPtr asset = DesktopAsset::fromDetails(
                    it.key(), entry.size, entry.modifiedMs, entry.details, audio);
                const AudioInfo song = desktopAudioInfo(*asset);
                // The rounded length keeps the sign of the exact one.
                const qint64 exact = asset->exactDuration().count();
                if ((asset->durationSeconds > 0 && exact <= 0) ||
                    (asset->durationSeconds < 0 && exact >= 0) ||
                    song.duration != asset->exactDuration()) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
