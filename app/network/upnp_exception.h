#pragma once

// The one failure of UPnP and DLNA calls. Its message is "HTTP " and the status, "malformed
// response", "response too large", "not a renderer", "not a media server", or the text of the
// underlying failure (a socket error, a time-out); what() gives "UpnpException: " and the message.

#include <QString>

#include <exception>
#include <string>

class UpnpException : public std::exception {
public:
    explicit UpnpException(QString message);

    const QString& message() const { return message_; }
    // "UpnpException: " followed by the message.
    QString text() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};
