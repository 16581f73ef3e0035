#pragma once

// The window's short messages at the foot of the screen: C++ calls show() or showLasting(), the
// window's one host (SnackbarHost.qml) shows the message shown last. A short message goes after
// a few seconds; a lasting one stays until the user dismisses it or takes its action. A newer
// message replaces the one shown, and a replaced lasting message's action is dropped.
//
// Owns: the message shown and the action of a lasting one. One instance (the QML singleton is
// the same object). UI thread.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class QQmlEngine;
class QJSEngine;

class Snackbars : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool lasting READ lasting NOTIFY changed FINAL)
    // How long the short message shown stays, in milliseconds.
    Q_PROPERTY(int duration READ duration NOTIFY changed FINAL)

public:
    static Snackbars& instance();
    static Snackbars* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    static constexpr std::chrono::milliseconds kShortDuration{4000};

    // Shows the text for a few seconds; an empty text shows nothing.
    Q_INVOKABLE void show(const QString& text);
    // Shows the text for that long, as show() otherwise.
    void show(const QString& text, std::chrono::milliseconds duration);
    // Takes the short message away at once when it is the one showing with that text; a newer
    // message stays.
    void hide(const QString& text);
    // Shows the text with an action until the user dismisses it or takes the action, which then
    // runs once. An empty text shows nothing.
    void showLasting(const QString& text, const QString& actionLabel, std::function<void()> action);

    // The host's controls: the action of the lasting message shown (then it goes), and its
    // dismissal. Nothing happens when no lasting message shows.
    Q_INVOKABLE void takeAction();
    Q_INVOKABLE void dismiss();
    // The host's timer ran out on a short message.
    Q_INVOKABLE void expire();

    // The message shown ("" when none), its action's label ("" for none).
    const QString& text() const { return m_text; }
    const QString& actionLabel() const { return m_actionLabel; }
    bool lasting() const { return m_lasting; }
    int duration() const { return int(m_duration.count()); }
    // The last text shown, also after it went (tests).
    const QString& last() const { return m_last; }

Q_SIGNALS:
    // A new message shows (also one with the same text as before).
    void message(const QString& text);
    void changed();

private:
    Snackbars() = default;
    void clear();

    QString m_text;
    QString m_actionLabel;
    bool m_lasting = false;
    std::chrono::milliseconds m_duration = kShortDuration;
    std::function<void()> m_action;
    QString m_last;
};
