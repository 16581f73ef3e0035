#pragma once

// Splits the bytes of a Cast channel into frames and decodes each. Unusable frames are skipped.
// A frame announcing a body over CastMessage::maxBodyBytes makes the decoder broken at once: the
// caller closes the channel, since waiting for such a body would hold any amount of memory.
// Holds at most one frame's bytes. Qt Core only; one owner's thread.

#include "app/network/cast_message.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class CastFrameDecoder {
public:
    // The messages of every frame now complete, in arrival order. Nothing once broken.
    QList<CastMessage> add(QByteArrayView bytes);

    // True after an oversized frame; the decoder keeps nothing and reads nothing more.
    bool broken() const { return broken_; }
    // Bytes received that do not yet make a whole frame.
    const QByteArray& buffer() const { return buffer_; }

private:
    QByteArray buffer_;
    bool broken_ = false;
};
