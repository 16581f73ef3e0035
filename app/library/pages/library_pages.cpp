/*
 * Tells QML whether the desktop road is active and pushes the desktop folders page as a detached
 * task, so the caller returns at once.
 */
#include "app/library/pages/library_pages.h"

#include "app/async/detach.h"
#include "app/library/scan/desktop_media.h"
#include "app/shell/navigator.h"

bool LibraryPages::desktop() const {
    return DesktopMedia::active();
}

void LibraryPages::openDesktopFolders() {
    async::detach(
        []() -> QCoro::Task<void> {
            auto pushed = Navigator::instance().push(QStringLiteral("DesktopFoldersScreen"));
            co_await pushed;
        }(),
        QStringLiteral("desktop folders page"));
}
