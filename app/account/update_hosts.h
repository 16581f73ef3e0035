#pragma once

// The two hosts of the update check: the maker's update host, which serves the manifest at
// "/vexalune/latest.json" and the product page at "/vexalune/", and the one download host under
// it. They are settings of the build (the CMake cache variables VEXALUNE_UPDATE_HOST and
// VEXALUNE_DOWNLOAD_HOST), empty unless the builder names them; with no update host the check
// asks nothing. Process-wide value; UI thread (tests replace it).

#include <QString>
#include <QStringList>

struct UpdateHosts {
    QString updateHost;
    QString downloadHost;

    // The hosts downloads may come from: the non-empty ones of the two, lower-cased.
    QStringList trusted() const;

    // The build's hosts, or those set for a test.
    static const UpdateHosts& current();
    static void setForTesting(UpdateHosts hosts);
    static void resetForTesting();
};
