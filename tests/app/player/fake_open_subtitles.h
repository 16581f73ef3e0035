#pragma once

// A local stand-in for the OpenSubtitles REST API on 127.0.0.1, over cpp-httplib on a thread of
// its own: "/api/v1/subtitles" and "/api/v1/download" answer as the service does once the
// request carries the expected key, user agent and accept headers (else 401 or 400), and
// "/files/<name>" serves the downloaded file. Switches give other statuses, stalls before the
// head or in the middle of the body, oversized and non-JSON bodies. Every request is recorded.
// Set the switches before the request they are for; the test thread and the server's thread
// share them under a lock.

#include <httplib.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace player_test {

struct SeenRequest {
    QByteArray method;
    QByteArray path;
    // The query as it came on the wire, and its parameters decoded by the server.
    QByteArray rawQuery;
    QMap<QString, QString> parameters;
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
};

// What one route answers.
struct FakeAnswer {
    int status = 200;
    QByteArray body{};
    QByteArray contentType = QByteArrayLiteral("application/json");
    // Wait this long before answering at all (a stall before the head).
    std::chrono::milliseconds stallBeforeHead{0};
    // Send this many bytes of the body, then wait this long (a stall in the middle of it).
    qsizetype sendBeforeStall = -1;
    std::chrono::milliseconds stallMidBody{0};
};

class FakeOpenSubtitles {
public:
    static constexpr char kKey[] = "test-key";

    FakeOpenSubtitles();
    ~FakeOpenSubtitles();
    FakeOpenSubtitles(const FakeOpenSubtitles&) = delete;
    FakeOpenSubtitles& operator=(const FakeOpenSubtitles&) = delete;

    // The base address to give the client ("http://127.0.0.1:<port>").
    QString address() const;
    QUrl fileUrl(const QString& name) const;

    void setSearch(FakeAnswer answer);
    void setDownload(FakeAnswer answer);
    void setFile(FakeAnswer answer);
    // A download answer whose link is the served file, named as given.
    static QByteArray downloadAnswer(const QString& link, const QString& fileName);

    QList<SeenRequest> requests() const;
    int requestCount() const;

private:
    void answer(const httplib::Request& request, httplib::Response& response, bool api,
                const FakeAnswer& route);
    FakeAnswer route(int which) const;
    bool pause(std::chrono::milliseconds time) const;

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    FakeAnswer m_search;
    FakeAnswer m_download;
    FakeAnswer m_file;
    QList<SeenRequest> m_requests;
    std::atomic<bool> m_stopping{false};
};

} // namespace player_test
