/*
 * Translates the sheet options into popup properties, opens the sheet on the current host and
 * suspends until the relay has its answer, then schedules the popup's deletion.
 */
#include "app/look/glass_sheet.h"

#include "app/look/glass_popup_error.h"
#include "app/look/glass_popup_host.h"
#include "app/look/glass_popup_relay.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

QCoro::Task<QVariant> showGlassSheet(QUrl content, QVariantMap properties,
                                     GlassSheetOptions options) {
    GlassPopupHost* host = GlassPopupHost::current();
    if (!host) {
        throw GlassPopupError("no glass popup host in the window");
    }
    // An unset fraction travels as 0.0, which GlassSheetLayout::maxHeight() reads as no limit. The
    // colour has a separate flag, since tint is passed only when there is one.
    QVariantMap popupProperties{
        {QStringLiteral("scrollControlled"), options.isScrollControlled},
        {QStringLiteral("maxFraction"), options.maxHeightFraction.value_or(0.0)},
        {QStringLiteral("hasTint"), options.backgroundColor.has_value()},
        {QStringLiteral("dark"), options.dark},
    };
    if (options.backgroundColor) {
        popupProperties.insert(QStringLiteral("tint"), *options.backgroundColor);
    }
    QPointer<QObject> popup =
        host->open(QStringLiteral("GlassSheetPopup.qml"), content, properties, popupProperties);
    // Lives in the coroutine's frame, so it stays connected across the suspension.
    GlassPopupRelay relay(popup);
    const auto answer = co_await qCoro(&relay, &GlassPopupRelay::answered);
    if (popup) {
        popup->deleteLater();
    }
    co_return answer;
}
