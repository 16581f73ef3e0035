#pragma once

// An HTTPS server on 127.0.0.1 for the update check's round trips: a test CA and a certificate
// for 127.0.0.1 signed by it, both made by openssl once per run, and a scripted answer to every
// request (a raw reply written at once or dripped, or silence). Clients trust the CA only through
// a QSslConfiguration of their own (clientConfiguration()); the system's trust store never holds
// it, so a client with the default configuration refuses the server. UI thread.

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace testing_support {

class TestHttpsServer : public QObject {
    Q_OBJECT

public:
    struct Answer {
        // The whole reply as written: status line, headers, blank line, body.
        QByteArray raw;
        // Accept the request and never answer.
        bool stall = false;
        // When set, the body after the headers goes one byte per interval.
        std::chrono::milliseconds drip{0};
    };

    // A reply with this status and body (Content-Length and Connection: close set).
    static Answer reply(int status, const QByteArray& body, const QByteArray& extraHeaders = {});

    TestHttpsServer();
    ~TestHttpsServer() override;

    // Starts listening; the empty text, or why it could not (openssl missing, no port).
    QString start();
    QUrl url(const QString& path) const;
    // The default configuration with the test CA as its only CA.
    static QSslConfiguration clientConfiguration();

    void setAnswer(Answer answer) { m_answer = std::move(answer); }
    // Requests whose header block arrived whole.
    int requests() const { return m_requests; }
    const QByteArray& lastRequest() const { return m_lastRequest; }

private:
    void serve(QSslSocket* socket);

    std::unique_ptr<QSslServer> m_server;
    Answer m_answer;
    int m_requests = 0;
    QByteArray m_lastRequest;
};

} // namespace testing_support
