#pragma once

// The frame that carries one forward over the instance socket, and its incremental decoder.
// The decoder reads outside input: it bounds the announced size before allocating.
// Plain values, used on the thread that owns the connection.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// [u32 LE tag][u32 LE byte count][payload].
QByteArray encodeForwardFrame(std::uint32_t tag, QByteArrayView payload);

class ForwardFrameDecoder {
public:
    enum class Status {
        NeedMore, // feed more bytes
        Complete, // tag() and payload() hold the frame
        Refused,  // the announced size is over the limit; the connection should be dropped
    };

    explicit ForwardFrameDecoder(std::uint32_t maxPayloadBytes);

    // Takes the next bytes of the stream; bytes after a complete frame are ignored.
    Status feed(QByteArrayView bytes);

    Status status() const { return status_; }
    std::uint32_t tag() const { return tag_; }
    const QByteArray& payload() const { return payload_; }

private:
    std::uint32_t maxPayloadBytes_;
    Status status_ = Status::NeedMore;
    QByteArray header_;
    std::uint32_t tag_ = 0;
    std::uint32_t size_ = 0;
    bool haveHeader_ = false;
    QByteArray payload_;
};
