#pragma once

#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

struct GlassDialogOptions {
    // A tap outside the dialog (or Escape) closes it with no answer.
    bool barrierDismissible = true;
};

// Shows a glass dialog over the window's popup host (GlassPopupHost::current()) and returns the
// value it was closed with, or an invalid QVariant when it was dismissed. The content is a QML
// component (for instance "qrc:/Vexalune/library/SomeDialog.qml") made with the given initial
// properties; its root answers by emitting a signal `done(var value)`. The page behind is blurred
// while the dialog shows. Throws GlassPopupError when there is no host or the content does not
// load. UI thread.
QCoro::Task<QVariant> showGlassDialog(QUrl content, QVariantMap properties = {},
                                      GlassDialogOptions options = {});
