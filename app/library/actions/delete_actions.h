#pragma once

// Deleting videos from a selection and the questions around it, by road: on the desktop the
// files go to the trash after "Move n videos to the Trash?"; on the phone they go to the
// media store's trash (platform level 30 or more) or are deleted (below 30), after the app's own
// question unless the system asks itself, with a one-time offer of the media-management right
// from level 31 on. Free functions; UI thread. `context` is the calling screen: messages show
// only while it is still there, and a flow whose screen went away ends quietly with its result.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>

// True when the caller may go on: always below platform level 31, with the right held, when the
// offer was made before or when the screen went away; otherwise the offer "Stop asking every
// time?" is made (and marked as made first): "Open Settings" opens the system's page and answers
// false unless that failed, "Not now" or a dismissal answers true.
QCoro::Task<bool> offerManageMedia(QObject* context);

// True when the phone's system shows its own confirmation for deleting or trashing videos:
// platform level 30 or more without the media-management right (never on the desktop).
QCoro::Task<bool> systemConfirmsDelete();

// "Delete?" with the message and the buttons "Keep" and "Delete" (filled, red): true only for
// "Delete".
QCoro::Task<bool> confirmDelete(QObject* context, QString message);

// Asks (unless the system asks itself), deletes through LibraryService::deleteVideos and answers
// the ids deleted, possibly none. Fewer than asked says "Couldn't delete all of them", except
// when the system asked and nothing was deleted (the user refused there).
QCoro::Task<QStringList> confirmAndDeleteVideos(QObject* context, QStringList ids);
