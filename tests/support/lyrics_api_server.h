#pragma once

// A stand-in of the LRCLIB lyrics web service over cpp-httplib on 127.0.0.1, serving on a thread
// of its own: "/api/get" and "/api/search" each answer as scripted (a JSON text, 404, 500,
// malformed UTF-8 or JSON, a stall, an answer held until release(), a 3 MiB body). It records
// every request's path and raw query, and when the last byte of the latest answer went out.
// Thread-safe: the test thread scripts and reads, the server thread answers.

#include <httplib.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LyricsApiServer {
public:
    enum class Mode { Json, NotFound, ServerError, BadUtf8, BadJson, Stall, Held, Huge };

    struct Answer {
        Mode mode = Mode::NotFound;
        QByteArray json;
    };

    struct Request {
        std::string path;
        // As sent, still percent-encoded.
        std::string rawQuery;
        // Decoded by the server.
        std::multimap<std::string, std::string> params;
        std::string userAgent;
    };

    LyricsApiServer();
    ~LyricsApiServer();
    LyricsApiServer(const LyricsApiServer&) = delete;
    LyricsApiServer& operator=(const LyricsApiServer&) = delete;

    void setGet(Answer answer);
    void setSearch(Answer answer);
    // Lets held answers go (they answer as Json with their text).
    void release();

    // The service's address, for the "lyrics_address" preference.
    QString address() const;
    std::vector<Request> requests() const;
    // When the last answer's final byte was written.
    std::chrono::steady_clock::time_point lastByteAt() const;

private:
    void answer(const Answer& scripted, const httplib::Request& request,
                httplib::Response& response);

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    Answer m_get;
    Answer m_search;
    bool m_released = false;
    bool m_stopping = false;
    std::vector<Request> m_requests;
    std::chrono::steady_clock::time_point m_lastByteAt;
};

} // namespace testing_support
