/*
 * Buffers channel bytes and cuts off each frame once its 4-byte length and body are complete; a
 * partial one waits for the next add.
 */
#include "app/network/cast_frame_decoder.h"

QList<CastMessage> CastFrameDecoder::add(QByteArrayView bytes) {
    QList<CastMessage> messages;
    if (broken_) {
        return messages;
    }
    buffer_.append(bytes);
    qsizetype at = 0;
    while (buffer_.size() - at >= 4) {
        const quint32 length = (quint32(quint8(buffer_[at])) << 24) |
                               (quint32(quint8(buffer_[at + 1])) << 16) |
                               (quint32(quint8(buffer_[at + 2])) << 8) | quint8(buffer_[at + 3]);
        // Checked before the body arrives; messages decoded earlier in this call are still
        // returned.
        if (length > quint32(CastMessage::maxBodyBytes)) {
            broken_ = true;
            buffer_.clear();
            return messages;
        }
        if (buffer_.size() - at - 4 < qsizetype(length)) {
            break;
        }
        if (auto message = CastMessage::decode(QByteArrayView(buffer_).sliced(at + 4, length))) {
            messages.append(std::move(*message));
        }
        // Advances even when decode gave none, so one unusable body does not block the frames
        // behind it.
        at += 4 + qsizetype(length);
    }
    buffer_.remove(0, at);
    return messages;
}
