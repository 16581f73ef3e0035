/*
 * Turns the popup's answer or its destruction, whichever comes first, into exactly one answered
 * signal with a plain C++ value.
 */
#include "app/look/glass_popup_relay.h"

#include <QJSValue>

GlassPopupRelay::GlassPopupRelay(QObject* popup) {
    // The signal is declared in QML and has no C++ member pointer, so it is connected by its
    // signature.
    QObject::connect(popup, SIGNAL(answered(QVariant)), this, SLOT(forward(QVariant)));
    QObject::connect(popup, &QObject::destroyed, this, [this] { forward(QVariant()); });
}

void GlassPopupRelay::forward(const QVariant& value) {
    // Deleting the popup after its answer triggers the destroyed handler too; the flag swallows
    // that second call.
    if (m_answered) {
        return;
    }
    m_answered = true;
    Q_EMIT answered(normalised(value));
}

QVariant GlassPopupRelay::normalised(const QVariant& value) {
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>()) {
        const auto script = plain.value<QJSValue>();
        if (script.isUndefined() || script.isNull()) {
            return QVariant();
        }
        plain = script.toVariant();
    }
    if (!plain.isValid() || plain.isNull()) {
        return QVariant();
    }
    return plain;
}
