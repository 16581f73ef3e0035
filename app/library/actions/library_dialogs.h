#pragma once

// The dialogs and sheets the video actions show, over the glass popups: a question with buttons,
// a list to choose from, a progress note that the caller closes, and a short message that shows
// only while the calling screen is still there. A popup that cannot be shown (no popup host in
// the window) counts as dismissed and is logged. Free functions; UI thread.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace library_dialogs {

// One button of a question: its label, the value it answers, filled, and red when `danger`.
struct Button {
    QString label;
    QVariant value;
    bool filled = false;
    bool danger = false;
};

// One entry of a list sheet: a Material icon name, the first and an optional second line.
struct Entry {
    QString icon;
    QString title;
    QString subtitle;
};

// The module file of a dialog or sheet content, by its name ("TextPromptDialog").
QUrl contentUrl(const QString& name);

// A question with the title, the message and the buttons in order; the value of the button
// pressed, or an invalid value when it was dismissed (a tap outside, Escape).
QCoro::Task<QVariant> ask(QString title, QString message, QList<Button> buttons);

// A sheet (scroll-controlled, at most 70 % of the window's height) with the title in bold, the
// leading entry, a divider and the entries; -1 for the leading entry, the index of an entry, or
// none when dismissed.
QCoro::Task<std::optional<int>> choose(QString title, Entry leading, QList<Entry> entries);

// A spinner with the text that neither a tap outside nor Escape closes; it shows until close().
class Progress {
public:
    explicit Progress(QString text);
    ~Progress();
    void close();

private:
    struct Shown;
    std::shared_ptr<Shown> m_shown;
};

// Shows the text as a snackbar while the screen is still there.
void showMessage(const QPointer<QObject>& screen, const QString& text);

} // namespace library_dialogs
