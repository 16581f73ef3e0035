#pragma once

// The update check: fetches the maker's manifest over https (default certificate checks, no
// redirect followed: a 3xx is just another status), judges it against the installed build, and
// remembers when the automatic check last looked and which build the user put off. Nothing is
// downloaded or run: download() opens an https address in the browser. Static; UI thread.

#include "app/account/update_manifest.h"

#include <qcoro/qcorotask.h>

#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class UpdateService {
public:
    // The limits of one check: connecting and the wait for the headers, then the whole body.
    struct Timing {
        std::chrono::milliseconds headers{10000};
        std::chrono::milliseconds body{10000};
    };
    static constexpr std::chrono::milliseconds kAutoCheckInterval{86400000};

    // Never fails: every failure (no update host, no connection, a time-out, another status, a
    // body that is no manifest) gives unavailable.
    static QCoro::Task<UpdateCheck> check();
    // The update to offer at start, at most once a day: none before 24 hours have passed since
    // the last successful automatic check, after a failed check (the time is then not stored),
    // when up to date, or when the user put this build off.
    static QCoro::Task<std::optional<UpdateInfo>> autoCheck();
    // Opens the download address, or the product page when the info has none that is trusted;
    // false when nothing could be opened.
    static QCoro::Task<bool> download(UpdateInfo info);
    // Stores the build as put off; false when the store refused it.
    static bool dismiss(qint64 build);

    // "https://<update host>/vexalune/latest.json" and "https://<update host>/vexalune/"; empty
    // without an update host.
    static QUrl manifestUrl();
    static QUrl productPage();
    // The build number of this installation, from the application's version text.
    static qint64 installedBuild();

    // ---- test seams ----
    static void setTimingForTesting(Timing timing);
    // The TLS settings of the manifest request; none restores the default configuration.
    static void setSslConfigurationForTesting(std::optional<QSslConfiguration> configuration);
    static void setManifestUrlForTesting(std::optional<QUrl> url);
    // Replaces check() inside autoCheck(); empty restores it.
    static void setCheckForTesting(std::function<QCoro::Task<UpdateCheck>()> check);
    static void resetForTesting();
};
