#pragma once

// The bottom sheet the player's pickers open in (the online subtitle search, the cast device
// picker): a glass sheet on the player's dark grey, at most 80 % of the window's height, its
// content padded by the on-screen keyboard. UI thread.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Shows the module file (e.g. "qrc:/Vexalune/player/SubtitleSearchSheet.qml") with its
// properties; gives the value its content's done(value) closed it with, or an invalid value when
// it was dismissed; `dark` draws it in the dark theme whatever the theme in use. Throws
// GlassPopupError when there is no window to show it in.
QCoro::Task<QVariant> showPlayerSheet(QUrl content, QVariantMap properties = {}, bool dark = false);

// The online subtitle search sheet opened with the query: the downloaded file, or none when it
// was closed without one (also when it cannot be shown).
QCoro::Task<std::optional<QString>> showSubtitleSearch(QString query);
