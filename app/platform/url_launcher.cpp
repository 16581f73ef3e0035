/*
 * Sends an address to the test opener while one is set and otherwise to QDesktopServices, handing
 * back that call's answer unchanged.
 */
#include "app/platform/url_launcher.h"

#include <QDesktopServices>

namespace {
UrlLauncher::Opener& testOpener() {
    static UrlLauncher::Opener opener;
    return opener;
}
} // namespace

bool UrlLauncher::open(const QUrl& url) {
    if (testOpener()) {
        return testOpener()(url);
    }
    return QDesktopServices::openUrl(url);
}

void UrlLauncher::setOpenerForTesting(Opener opener) {
    testOpener() = std::move(opener);
}
