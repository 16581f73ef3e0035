#pragma once

// Opens an address in the desktop's default program for it (QDesktopServices::openUrl, which
// hands it to xdg-open). Static; UI thread. Tests replace the opener.

#include <QUrl>

#include <functional>

class UrlLauncher {
public:
    using Opener = std::function<bool(const QUrl& url)>;

    // True when the desktop accepted the address; false when it refused or no opener exists.
    static bool open(const QUrl& url);

    // Replaces the desktop's opener; an empty function restores it.
    static void setOpenerForTesting(Opener opener);
};
