/*
 * Shows a folder or file dialog and hands back the chosen local path from a coroutine. Both public
 * calls run through pick(), which gets a dialog from the current PickerHost, attaches a
 * PickerRelay to it, opens it and suspends until the relay reports the end. pathOf then turns the
 * URL into a path. No state is kept between calls; everything a call needs lives in its coroutine
 * frame.
 */
#include "app/platform/quick_pickers.h"

#include "app/platform/picker_relay.h"

#include <qcoro/qcorosignal.h>

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>
#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcPickers, "vexalune.platform.pickers")

const char* nameOf(PickerHost::Kind kind) {
    return kind == PickerHost::Kind::Folder ? "folder" : "file";
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
} // namespace

QCoro::Task<std::optional<QString>> QuickPickers::pickFolder() {
    return pick(PickerHost::Kind::Folder, {});
}

QCoro::Task<std::optional<QString>> QuickPickers::pickFile(FilePickerOptions options) {
    return pick(PickerHost::Kind::File, std::move(options));
}

std::optional<QString> QuickPickers::pathOf(const QUrl& chosen) {
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    const QString path = chosen.isLocalFile() ? chosen.toLocalFile() : QString();
    if (path.isEmpty()) {
        qCWarning(lcPickers) << "The picker chose something that is not a local file:" << chosen;
        return std::nullopt;
    }
    // Cleaning gives one spelling per path: "/home/a/../b/" becomes "/home/b".
    return QDir::cleanPath(path);
}

// The options are taken by value so that they belong to the coroutine frame and not to the caller.
QCoro::Task<std::optional<QString>> QuickPickers::pick(PickerHost::Kind kind,
                                                       FilePickerOptions options) {
    PickerHost* host = PickerHost::current();
    if (!host) {
        qCWarning(lcPickers) << "No picker host in the window; the" << nameOf(kind)
                             << "picker cannot be shown";
        co_return std::nullopt;
    }
    // A QPointer, because the dialog can be destroyed by others while this is suspended; it then
    // reads as null.
    QPointer<QObject> dialog;
    try {
        dialog = host->makeDialog(kind);
    } catch (const std::exception& error) {
        qCWarning(lcPickers) << "The" << nameOf(kind) << "picker cannot be made:" << error.what();
        co_return std::nullopt;
    }
    // Freed from the event loop: the relay is still inside its finished signal when this resumes.
    const std::unique_ptr<PickerRelay, DeleteLater> relay(
        new PickerRelay(dialog, PickerHost::chosenProperty(kind)));
    if (kind == PickerHost::Kind::File) {
        const QString folder = options.folder.isEmpty() ? QDir::homePath() : options.folder;
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
        dialog->setProperty("nameFilters", options.nameFilters);
    }
    QMetaObject::invokeMethod(dialog, "open");
    // Checked before waiting, since a dialog that never showed would never finish and the caller
    // would hang.
    if (!dialog || !dialog->property("visible").toBool()) {
        qCWarning(lcPickers) << "The" << nameOf(kind) << "picker did not open";
        delete dialog.data();
        co_return std::nullopt;
    }
    host->colourDrawnDialogs();
    QUrl chosen = relay->chosen();
    // A relay that has already finished will not signal again, so its stored URL is used without
    // waiting.
    if (!relay->hasFinished()) {
        chosen = co_await qCoro(relay.get(), &PickerRelay::finished);
    }
    if (dialog) {
        dialog->deleteLater();
    }
    co_return pathOf(chosen);
}
