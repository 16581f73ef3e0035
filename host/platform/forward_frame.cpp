/*
 * Builds a frame in one piece and reads one back from a stream cut at arbitrary points. The
 * decoder gathers the header first, then the payload, keeping both between feed() calls. Complete
 * and Refused are final, so each frame needs a fresh decoder.
 */
#include "host/platform/forward_frame.h"

#include "host/platform/instance_protocol.h"

#include <QtEndian>

#include <algorithm>

QByteArray encodeForwardFrame(std::uint32_t tag, QByteArrayView payload) {
    QByteArray frame(instance_protocol::kFrameHeaderSize, '\0');
    qToLittleEndian<std::uint32_t>(tag, frame.data());
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(payload.size()), frame.data() + 4);
    frame.append(payload.data(), payload.size());
    return frame;
}

ForwardFrameDecoder::ForwardFrameDecoder(std::uint32_t maxPayloadBytes)
    : maxPayloadBytes_(maxPayloadBytes) {}

ForwardFrameDecoder::Status ForwardFrameDecoder::feed(QByteArrayView bytes) {
    if (status_ != Status::NeedMore) {
        return status_;
    }
    if (!haveHeader_) {
        const qsizetype wanted = instance_protocol::kFrameHeaderSize - header_.size();
        const qsizetype taken = std::min(wanted, bytes.size());
        header_.append(bytes.data(), taken);
        // What follows the header in the same chunk goes on to the payload: with 5 header bytes
        // held, a chunk of 10 gives 3 to the header and leaves 7.
        bytes = bytes.sliced(taken);
        if (header_.size() < instance_protocol::kFrameHeaderSize) {
            return status_;
        }
        tag_ = qFromLittleEndian<std::uint32_t>(header_.constData());
        size_ = qFromLittleEndian<std::uint32_t>(header_.constData() + 4);
        haveHeader_ = true;
        if (size_ > maxPayloadBytes_) {
            status_ = Status::Refused;
            return status_;
        }
        payload_.reserve(size_);
    }
    const qsizetype wanted = qsizetype(size_) - payload_.size();
    payload_.append(bytes.data(), std::min(wanted, bytes.size()));
    // An announced size of zero completes here as soon as the header is in.
    if (payload_.size() == qsizetype(size_)) {
        status_ = Status::Complete;
    }
    return status_;
}
