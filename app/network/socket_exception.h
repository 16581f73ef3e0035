#pragma once

// A failure of the machine's own network side, before any peer is reached: no local address to
// serve from ("no local network"), a listener that cannot bind, a server stopped while it was
// being started. what() gives "SocketException: " and the message.

#include <QString>

#include <exception>
#include <string>

class SocketException : public std::exception {
public:
    explicit SocketException(QString message);

    const QString& message() const { return message_; }
    // "SocketException: " followed by the message.
    QString text() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};
