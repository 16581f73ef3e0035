#pragma once

// One call on a phone platform channel ("vexalune/files", "vexalune/device", "vexalune/frames")
// that never fails: a missing messenger, a channel nobody answers (every phone channel on this
// build), an error reply, no reply or any other exception all give none, and so does a null
// answer. Callers turn none into their neutral value. Static; UI thread (the messenger's).
//
// The calls go over the messenger DesktopMedia::init was given.

#include "engine/encodable_value.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <optional>

class PhoneChannel {
public:
    // The non-null answer of the method, or none.
    static QCoro::Task<std::optional<engine::EncodableValue>>
    call(QString channel, QString method, engine::EncodableValue arguments = {});

    // The ids as a channel list of texts.
    static engine::EncodableList textList(const QStringList& texts);
    // A list whose every element is a text, as texts; none for anything else.
    static std::optional<QStringList> texts(const engine::EncodableValue& value);
};
