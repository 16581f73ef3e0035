/*
 * Opens a dialog popup on the current host and suspends until the relay reports an answer, then
 * schedules the popup's deletion and returns that answer.
 */
#include "app/look/glass_dialog.h"

#include "app/look/glass_popup_error.h"
#include "app/look/glass_popup_host.h"
#include "app/look/glass_popup_relay.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

QCoro::Task<QVariant> showGlassDialog(QUrl content, QVariantMap properties,
                                      GlassDialogOptions options) {
    GlassPopupHost* host = GlassPopupHost::current();
    if (!host) {
        throw GlassPopupError("no glass popup host in the window");
    }
    QPointer<QObject> popup =
        host->open(QStringLiteral("GlassDialogPopup.qml"), content, properties,
                   {{QStringLiteral("dismissible"), options.barrierDismissible}});
    GlassPopupRelay relay(popup);
    const auto answer = co_await qCoro(&relay, &GlassPopupRelay::answered);
    // The popup can be destroyed during the wait, which also ends it; the QPointer is null then.
    if (popup) {
        popup->deleteLater();
    }
    co_return answer;
}
