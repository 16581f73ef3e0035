/*
 * Turns a constant table of library names and licences into the list of maps that the QML property
 * hands out. Each call builds a new list in the order of the rows, so a further library needs only
 * one more row.
 */
#include "app/account/third_party_licenses.h"

#include "app/l10n/app_strings.h"

#include <QVariantMap>

QVariantList ThirdPartyLicenses::libraries() {
    struct Library {
        const char* name;
        // An SPDX licence expression; null for the public domain.
        const char* license;
    };
    static const Library kLibraries[] = {
        {"libmpv", "GPL-3.0-or-later"},
        {"FFmpeg", "GPL-2.0-or-later"},
        {"Qt 6", "LGPL-3.0-only OR GPL-2.0-only"},
        {"QCoro", "MIT"},
        {"QtKeychain", "BSD-2-Clause"},
        {"cpp-httplib", "MIT"},
        {"JSON for Modern C++", "MIT"},
        {"SQLite", nullptr},
    };
    QVariantList list;
    for (const Library& library : kLibraries) {
        // SQLite's null, for example, becomes the translated public-domain wording, so the page
        // gets text for that row too.
        const QString license = library.license ? QString::fromLatin1(library.license)
                                                : AppStrings::current().publicDomain();
        list.append(QVariantMap{{QStringLiteral("name"), QString::fromUtf8(library.name)},
                                {QStringLiteral("license"), license}});
    }
    return list;
}
