// The forward from another launch is outside input: any bytes must decode without fault, and
// the paths taken from them must be non-empty, free of NUL and of unpaired surrogates.
#include "host/platform/forward_frame.h"
#include "host/platform/forward_payload.h"
#include "host/platform/instance_protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& path : parseForwardPayload(bytes)) {
        if (path.isEmpty() || path.contains(QChar(0))) {
            std::abort();
        }
        // No unpaired surrogate may reach the channel's UTF-8.
        for (qsizetype i = 0; i < path.size(); ++i) {
            if (path.at(i).isHighSurrogate() && i + 1 < path.size() &&
                path.at(i + 1).isLowSurrogate()) {
                ++i;
            } else if (path.at(i).isSurrogate()) {
                std::abort();
            }
        }
    }
    // The socket's frame decoder, fed in two uneven pieces.
    ForwardFrameDecoder decoder(64);
    const qsizetype split = size > 0 ? qsizetype(data[0] % (size + 1)) : 0;
    decoder.feed(bytes.first(split));
    decoder.feed(bytes.sliced(split));
    if (decoder.status() == ForwardFrameDecoder::Status::Complete &&
        decoder.payload().size() > 64) {
        std::abort();
    }
    return 0;
}
