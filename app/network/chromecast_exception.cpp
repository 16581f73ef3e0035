/*
 * Builds the prefixed text at construction, after message_, so what() returns a stored string.
 */
#include "app/network/chromecast_exception.h"

ChromecastException::ChromecastException(QString message)
    : message_(std::move(message)), what_(text().toStdString()) {}

QString ChromecastException::text() const {
    return QStringLiteral("ChromecastException: ") + message_;
}
