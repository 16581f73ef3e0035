#include "app/platform/picker_relay.h"

#include <QVariant>

PickerRelay::PickerRelay(QObject* dialog, QByteArray chosenProperty)
    : m_dialog(dialog), m_property(std::move(chosenProperty)) {
    // The dialogs' types are private to Qt Quick Dialogs, so their signals are joined by name.
    const bool joined =
        dialog && QObject::connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted())) &&
        QObject::connect(dialog, SIGNAL(rejected()), this, SLOT(onRejected())) &&
        QObject::connect(dialog, SIGNAL(visibleChanged()), this, SLOT(onVisibleChanged())) &&
        QObject::connect(dialog, &QObject::destroyed, this, &PickerRelay::onDestroyed);
    if (!joined) {
        // A dialog that cannot report its answer would leave its caller waiting for ever.
        finishSoon();
    }
}

void PickerRelay::onAccepted() {
    if (m_dialog && !m_finished) {
        m_chosen = m_dialog->property(m_property.constData()).toUrl();
    }
    finishSoon();
}

void PickerRelay::onRejected() {
    finishSoon();
}

void PickerRelay::onVisibleChanged() {
    if (m_dialog && !m_dialog->property("visible").toBool()) {
        finishSoon();
    }
}

void PickerRelay::onDestroyed() {
    finishSoon();
}

void PickerRelay::finishSoon() {
    if (m_queued) {
        return;
    }
    m_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_finished = true;
            Q_EMIT finished(m_chosen);
        },
        Qt::QueuedConnection);
}
