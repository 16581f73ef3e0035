/*
 * Turns typed arguments into a QVariantMap of properties and hands it, with the address of a
 * content file, to the glass dialog or sheet. The question and the list are coroutines that wait
 * for the popup's answer; a std::exception on the way is logged and ends in the same result as a
 * dismissal. The progress note runs its dialog as a detached task instead and shares its state
 * with that task, so the note's owner may go before the dialog does.
 */
#include "app/library/actions/library_dialogs.h"

#include "app/async/detach.h"
#include "app/library/actions/dialog_handle.h"
#include "app/library/library_logging.h"
#include "app/look/glass_dialog.h"
#include "app/look/glass_sheet.h"
#include "app/look/snackbars.h"
#include "app/shell/navigator.h"

#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <exception>

namespace library_dialogs {

QUrl contentUrl(const QString& name) {
    return Navigator::pageUrl(name);
}

QCoro::Task<QVariant> ask(QString title, QString message, QList<Button> buttons) {
    QVariantList actions;
    for (const Button& button : buttons) {
        actions.append(QVariantMap{{QStringLiteral("label"), button.label},
                                   {QStringLiteral("value"), button.value},
                                   {QStringLiteral("filled"), button.filled},
                                   {QStringLiteral("danger"), button.danger}});
    }
    QVariantMap properties{{QStringLiteral("title"), title},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("actions"), actions}};
    try {
        auto showing =
            showGlassDialog(contentUrl(QStringLiteral("GlassDialogFrame")), std::move(properties));
        co_return co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "a dialog could not be shown:" << error.what();
    }
    co_return QVariant();
}

QCoro::Task<std::optional<int>> choose(QString title, Entry leading, QList<Entry> entries) {
    const auto toMap = [](const Entry& entry) {
        return QVariantMap{{QStringLiteral("icon"), entry.icon},
                           {QStringLiteral("title"), entry.title},
                           {QStringLiteral("subtitle"), entry.subtitle}};
    };
    QVariantList rows;
    for (const Entry& entry : entries) {
        rows.append(toMap(entry));
    }
    QVariantMap properties{{QStringLiteral("title"), title},
                           {QStringLiteral("leading"), toMap(leading)},
                           {QStringLiteral("entries"), rows}};
    GlassSheetOptions options;
    options.isScrollControlled = true;
    options.maxHeightFraction = 0.7;
    QVariant answer;
    try {
        auto showing = showGlassSheet(contentUrl(QStringLiteral("ListChoiceSheet")),
                                      std::move(properties), options);
        answer = co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "a sheet could not be shown:" << error.what();
    }
    // An unanswered sheet leaves the answer invalid, and a value that is no number fails toInt;
    // both count as dismissed. With three entries -1 to 2 pass, while -2 and 3 give none, so a
    // caller may use any result from 0 up as an index into its own list.
    bool isNumber = false;
    const int index = answer.toInt(&isNumber);
    if (!answer.isValid() || !isNumber || index < -1 || index >= entries.size()) {
        co_return std::nullopt;
    }
    co_return index;
}

// Held jointly by the Progress object and the detached dialog task; whichever lets go last
// destroys the handle.
struct Progress::Shown {
    DialogHandle handle;
    bool closed = false;
};

Progress::Progress(QString text) : m_shown(std::make_shared<Shown>()) {
    // The handle is a member of Shown, not a heap object of its own, so the QML engine must not
    // delete it; C++ ownership rules that out.
    QQmlEngine::setObjectOwnership(&m_shown->handle, QQmlEngine::CppOwnership);
    QVariantMap properties{{QStringLiteral("text"), text},
                           {QStringLiteral("handle"), QVariant::fromValue(&m_shown->handle)}};
    GlassDialogOptions options;
    options.barrierDismissible = false;
    // The dialog's task keeps the handle alive until the dialog has gone.
    async::detach(
        [](std::shared_ptr<Shown> shown, QVariantMap props,
           GlassDialogOptions opts) -> QCoro::Task<void> {
            // The lambda captures nothing, because the closure is a temporary that is gone after
            // this statement. What the task needs comes in as parameters, which live in the
            // coroutine's frame through the wait.
            try {
                auto showing = showGlassDialog(contentUrl(QStringLiteral("ProgressDialog")),
                                               std::move(props), opts);
                co_await showing;
            } catch (const std::exception& error) {
                qCWarning(lcLibrary) << "a progress note could not be shown:" << error.what();
            }
            shown.reset();
        }(m_shown, std::move(properties), options),
        QStringLiteral("progress note"));
}

Progress::~Progress() {
    close();
}

void Progress::close() {
    // The handle is closed at most once: after an explicit close() the destructor's call does
    // nothing. The flag is set first, so a nested call would also find it set.
    if (!m_shown->closed) {
        m_shown->closed = true;
        m_shown->handle.close();
    }
}

void showMessage(const QPointer<QObject>& screen, const QString& text) {
    if (screen) {
        Snackbars::instance().show(text);
    }
}

} // namespace library_dialogs
