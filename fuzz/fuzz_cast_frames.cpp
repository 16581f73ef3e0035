// The Cast channel's frame splitter on bytes a receiver sends, cut into chunks: no crash, never
// more than one frame's bytes held, the same messages whatever the chunks, and every message it
// gives decodes again from its own encoding.

#include "app/network/cast_frame_decoder.h"
#include "app/network/cast_message.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte picks the chunk length; the rest is the stream.
    const qsizetype chunk = 1 + data[0] % 64;
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    CastFrameDecoder whole;
    const QList<CastMessage> expected = whole.add(stream);

    CastFrameDecoder chunked;
    QList<CastMessage> messages;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        messages += chunked.add(stream.sliced(at, std::min(chunk, stream.size() - at)));
        if (chunked.buffer().size() > CastMessage::maxBodyBytes + 4) {
            std::abort();
        }
    }
    if (messages != expected || chunked.broken() != whole.broken() ||
        chunked.buffer() != whole.buffer()) {
        std::abort();
    }
    for (const CastMessage& message : messages) {
        const auto again = CastMessage::decode(QByteArrayView(message.encode()).sliced(4));
        if (!again || *again != message) {
            std::abort();
        }
    }
    return 0;
}
