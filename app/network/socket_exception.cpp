/*
 * Builds the prefixed text at construction, so what() points into stored bytes.
 */
#include "app/network/socket_exception.h"

SocketException::SocketException(QString message)
    : message_(std::move(message)), what_(text().toStdString()) {}

QString SocketException::text() const {
    return QStringLiteral("SocketException: ") + message_;
}
