/*
 * Builds what_ from message_ through text(), so message_ must stay declared first.
 */
#include "app/network/upnp_exception.h"

UpnpException::UpnpException(QString message)
    : message_(std::move(message)), what_(text().toStdString()) {}

QString UpnpException::text() const {
    return QStringLiteral("UpnpException: ") + message_;
}
