/*
 * Runs an HTTP server on the loopback address whose two routes copy their scripted answer and hand
 * it to answer(), which logs the request, builds a body by mode and streams it. A handler may
 * block there until release() or shutdown, so the destructor wakes the waiters before it joins the
 * thread. One mutex guards the scripts, flags, request log and last-byte time that the test and
 * server threads share.
 */
#include "support/lyrics_api_server.h"

namespace testing_support {

LyricsApiServer::LyricsApiServer() {
    // The port is bound before the thread starts, so address() has its number once the constructor
    // returns.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_server.Get("/api/get", [this](const httplib::Request& request, httplib::Response& response) {
        Answer scripted;
        {
            // The lock covers only the copy: answer() locks the same non-recursive mutex, and a
            // script changed later does not affect this request.
            std::lock_guard lock(m_mutex);
            scripted = m_get;
        }
        answer(scripted, request, response);
    });
    m_server.Get("/api/search",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     Answer scripted;
                     {
                         std::lock_guard lock(m_mutex);
                         scripted = m_search;
                     }
                     answer(scripted, request, response);
                 });
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LyricsApiServer::~LyricsApiServer() {
    {
        // Setting the flag under the mutex keeps a handler from missing the wake-up between its
        // check and its sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_server.stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void LyricsApiServer::setGet(Answer answer) {
    std::lock_guard lock(m_mutex);
    m_get = std::move(answer);
}

void LyricsApiServer::setSearch(Answer answer) {
    std::lock_guard lock(m_mutex);
    m_search = std::move(answer);
}

void LyricsApiServer::release() {
    {
        std::lock_guard lock(m_mutex);
        // Nothing clears this flag, so Held answers requested after the first release() go out at
        // once.
        m_released = true;
    }
    m_wake.notify_all();
}

QString LyricsApiServer::address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

std::vector<LyricsApiServer::Request> LyricsApiServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::chrono::steady_clock::time_point LyricsApiServer::lastByteAt() const {
    std::lock_guard lock(m_mutex);
    return m_lastByteAt;
}

void LyricsApiServer::answer(const Answer& scripted, const httplib::Request& request,
                             httplib::Response& response) {
    {
        std::lock_guard lock(m_mutex);
        const std::size_t mark = request.target.find('?');
        // For the target "/api/get?t=a%20b" the raw query is "t=a%20b"; without a question mark it
        // is empty.
        m_requests.push_back(Request{
            .path = request.path,
            .rawQuery = mark == std::string::npos ? std::string() : request.target.substr(mark + 1),
            .params = {request.params.begin(), request.params.end()},
            .userAgent = request.get_header_value("User-Agent"),
        });
    }
    std::string body;
    int status = 200;
    switch (scripted.mode) {
    case Mode::Json:
        body = scripted.json.toStdString();
        break;
    case Mode::NotFound:
        status = 404;
        body = R"({"message":"Failed to find specified track","name":"TrackNotFound"})";
        break;
    case Mode::ServerError:
        status = 500;
        body = "{}";
        break;
    case Mode::BadUtf8:
        // E9 opens a three-byte UTF-8 sequence, but a quote follows it, so decoding fails.
        body = "[{\"plainLyrics\":\"caf\xE9\"}]";
        break;
    case Mode::BadJson:
        body = "[{\"plainLyrics\": ";
        break;
    case Mode::Stall: {
        // Says nothing until the server stops.
        std::unique_lock lock(m_mutex);
        // The wait gives up the mutex while it sleeps, so other requests and the setters carry on.
        m_wake.wait(lock, [this] { return m_stopping; });
        return;
    }
    case Mode::Held: {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_released || m_stopping; });
        // Stopping wins over release: with both flags set, no scripted body is sent.
        if (m_stopping) {
            return;
        }
        body = scripted.json.toStdString();
        break;
    }
    case Mode::Huge:
        // 3,145,728 letters plus four bytes of brackets and quotes make 3,145,732 bytes.
        body = "[\"" + std::string(3 * 1024 * 1024, 'a') + "\"]";
        break;
    }
    response.status = status;
    // The size is taken first, because the call below moves the body into the lambda.
    const std::size_t size = body.size();
    response.set_content_provider(size, "application/json",
                                  [this, body = std::move(body)](std::size_t offset,
                                                                 std::size_t length,
                                                                 httplib::DataSink& sink) {
                                      sink.write(body.data() + offset, length);
                                      // The time is noted after the write that reaches the end:
                                      // for "{}", offset 0 plus length 2 meets the size 2.
                                      if (offset + length >= body.size()) {
                                          std::lock_guard lock(m_mutex);
                                          m_lastByteAt = std::chrono::steady_clock::now();
                                      }
                                      return true;
                                  });
}

} // namespace testing_support
