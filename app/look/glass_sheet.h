#pragma once

#include <QColor>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

struct GlassSheetOptions {
    // The sheet's own fill, shown with its own alpha; the glass sheet colour when none.
    std::optional<QColor> backgroundColor;
    // The sheet may take the full height (otherwise at most 9/16 of it).
    bool isScrollControlled = false;
    // A further limit as a fraction of the window's height (e.g. 0.7), none when unset.
    std::optional<double> maxHeightFraction;
    // The sheet and its content are drawn in the dark theme whatever the mode (the video
    // player's sheets); otherwise in the theme in use.
    bool dark = false;
};

// Shows a glass bottom sheet over the window's popup host and returns the value it was closed
// with, or an invalid QVariant when it was dismissed (a tap outside, Escape, a drag down). The
// content is a QML component made with the given initial properties, sized by its implicit
// height up to the sheet's limit; its root answers by emitting `done(var value)`. Throws
// GlassPopupError when there is no host or the content does not load. UI thread.
QCoro::Task<QVariant> showGlassSheet(QUrl content, QVariantMap properties = {},
                                     GlassSheetOptions options = {});
