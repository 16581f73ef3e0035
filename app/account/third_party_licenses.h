#pragma once

// The libraries Vexalune is built on and the licence each carries as this Debian system ships
// it (read from their copyright files), for the licence page. Debian's libmpv binaries are
// GPL-3+ (they link libsmbclient) and its FFmpeg binaries GPL-2+, which makes the program as a
// whole GPL-3+: the page says so. Stateless; the QML singleton; UI thread.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ThirdPartyLicenses : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Each entry: {"name", "license"}, in the page's order.
    Q_PROPERTY(QVariantList libraries READ libraries CONSTANT FINAL)

public:
    explicit ThirdPartyLicenses(QObject* parent = nullptr) : QObject(parent) {}

    static QVariantList libraries();
};
