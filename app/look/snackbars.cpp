/*
 * Holds one message at a time: showing another overwrites the text, label and action together. A
 * short message leaves through hide() or expire(), a lasting one through takeAction() or
 * dismiss(), and each of these checks m_lasting first, so a late timer cannot remove a lasting
 * message. All of them end in clear().
 */
#include "app/look/snackbars.h"

#include <QQmlEngine>

Snackbars& Snackbars::instance() {
    static Snackbars* snackbars = new Snackbars();
    return *snackbars;
}

Snackbars* Snackbars::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    Snackbars* snackbars = &instance();
    // Without this the QML engine could take ownership and delete the object that instance() keeps
    // returning.
    QQmlEngine::setObjectOwnership(snackbars, QQmlEngine::CppOwnership);
    return snackbars;
}

void Snackbars::show(const QString& text) {
    show(text, kShortDuration);
}

void Snackbars::show(const QString& text, std::chrono::milliseconds duration) {
    if (text.isEmpty()) {
        return;
    }
    m_duration = duration;
    m_text = text;
    m_actionLabel.clear();
    m_lasting = false;
    // Releases whatever a replaced lasting message's action had captured.
    m_action = {};
    m_last = text;
    Q_EMIT message(text);
    Q_EMIT changed();
}

void Snackbars::showLasting(const QString& text, const QString& actionLabel,
                            std::function<void()> action) {
    if (text.isEmpty()) {
        return;
    }
    // m_duration keeps its earlier value here; it has meaning only for short messages.
    m_text = text;
    m_actionLabel = actionLabel;
    m_lasting = true;
    m_action = std::move(action);
    m_last = text;
    Q_EMIT message(text);
    Q_EMIT changed();
}

void Snackbars::hide(const QString& text) {
    if (!m_lasting && !m_text.isEmpty() && m_text == text) {
        clear();
    }
}

void Snackbars::takeAction() {
    if (!m_lasting) {
        return;
    }
    // Taken out first: the action may show the next message.
    std::function<void()> action = std::move(m_action);
    // Cleared before the call, since clearing afterwards would wipe a message the action shows.
    clear();
    if (action) {
        action();
    }
}

void Snackbars::dismiss() {
    if (m_lasting) {
        clear();
    }
}

void Snackbars::expire() {
    if (!m_lasting && !m_text.isEmpty()) {
        clear();
    }
}

// Leaves m_last as it is, so the last text can still be read.
void Snackbars::clear() {
    m_text.clear();
    m_actionLabel.clear();
    m_lasting = false;
    m_action = {};
    Q_EMIT changed();
}
