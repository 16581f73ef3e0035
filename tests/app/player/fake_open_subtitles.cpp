/*
 * Runs an HTTP server on a thread of its own and answers three routes with whatever the test last
 * set for them. A request goes from its route handler, which copies that route's settings under
 * the lock, into answer(), which records it, stalls if told to, checks the headers and then sends
 * the body whole or in two parts. The settings and the request log are shared between the test's
 * thread and the server's and are touched only under `m_lock`. Stalls poll a separate atomic flag,
 * so destruction can cut them short.
 */
#include "tests/app/player/fake_open_subtitles.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace player_test {

namespace {
// A plain enum on purpose: it converts to the int that route() takes, so the header need not
// declare it.
enum Route { SearchRoute, DownloadRoute, FileRoute };
} // namespace

FakeOpenSubtitles::FakeOpenSubtitles() {
    // Binding comes before the thread starts, so `m_port` is settled before another thread exists
    // and address() can read it without the lock.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_server.Get("/api/v1/subtitles", [this](const httplib::Request& q, httplib::Response& r) {
        answer(q, r, true, route(SearchRoute));
    });
    m_server.Post("/api/v1/download", [this](const httplib::Request& q, httplib::Response& r) {
        answer(q, r, true, route(DownloadRoute));
    });
    // Any non-empty name matches and gets the same `m_file` answer; the name shows up only in the
    // recorded path.
    m_server.Get(R"(/files/(.+))", [this](const httplib::Request& q, httplib::Response& r) {
        answer(q, r, false, route(FileRoute));
    });
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Returns only once the server reports that it runs, so neither a first request nor the
    // destructor's stop() comes ahead of the listening loop.
    while (!m_server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakeOpenSubtitles::~FakeOpenSubtitles() {
    // Set before the join: a handler inside pause() sees it within about 5 ms, where otherwise the
    // join would wait out the whole stall.
    m_stopping = true;
    m_server.stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

QString FakeOpenSubtitles::address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QUrl FakeOpenSubtitles::fileUrl(const QString& name) const {
    return QUrl(address() + QStringLiteral("/files/") + name);
}

void FakeOpenSubtitles::setSearch(FakeAnswer answer) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_search = std::move(answer);
}

void FakeOpenSubtitles::setDownload(FakeAnswer answer) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_download = std::move(answer);
}

void FakeOpenSubtitles::setFile(FakeAnswer answer) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_file = std::move(answer);
}

QByteArray FakeOpenSubtitles::downloadAnswer(const QString& link, const QString& fileName) {
    QJsonObject answer{{QStringLiteral("link"), link}, {QStringLiteral("remaining"), 99}};
    // Null and empty differ here: a null name leaves the field out, an empty one is sent as an
    // empty string.
    if (!fileName.isNull()) {
        answer.insert(QStringLiteral("file_name"), fileName);
    }
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QList<SeenRequest> FakeOpenSubtitles::requests() const {
    const std::lock_guard<std::mutex> hold(m_lock);
    // The copy is taken under the lock, so the caller can go through it while the server's thread
    // appends further requests.
    return m_requests;
}

int FakeOpenSubtitles::requestCount() const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_requests.size());
}

FakeAnswer FakeOpenSubtitles::route(int which) const {
    const std::lock_guard<std::mutex> hold(m_lock);
    // Returns a copy, so a setter called during a stall affects the next request and not the one
    // being answered.
    return which == SearchRoute ? m_search : which == DownloadRoute ? m_download : m_file;
}

// Waits in slices of 5 ms and gives false if the server is stopping, true once the time is up. A
// time of zero gives true at once.
bool FakeOpenSubtitles::pause(std::chrono::milliseconds time) const {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        if (m_stopping.load()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void FakeOpenSubtitles::answer(const httplib::Request& request, httplib::Response& response,
                               bool api, const FakeAnswer& route) {
    SeenRequest seen;
    seen.method = QByteArray::fromStdString(request.method);
    seen.path = QByteArray::fromStdString(request.path);
    // The query is cut from the undecoded target: "/x?query=a%20b" is kept as "query=a%20b", while
    // `parameters` holds the decoded "a b".
    const std::string::size_type mark = request.target.find('?');
    if (mark != std::string::npos) {
        seen.rawQuery = QByteArray::fromStdString(request.target.substr(mark + 1));
    }
    for (const auto& [name, value] : request.params) {
        seen.parameters.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
    for (const auto& [name, value] : request.headers) {
        // Header names are case-insensitive in HTTP; lower-casing them lets the checks below and
        // the tests look them up by one spelling.
        seen.headers.insert(QByteArray::fromStdString(name).toLower(),
                            QByteArray::fromStdString(value));
    }
    seen.body = QByteArray::fromStdString(request.body);
    {
        // Recorded before the stall and the checks, so refused requests and ones cut off by
        // shutdown count too.
        const std::lock_guard<std::mutex> hold(m_lock);
        m_requests.append(seen);
    }
    if (route.stallBeforeHead.count() > 0 && !pause(route.stallBeforeHead)) {
        return;
    }
    // The service's own checks: its key, then what every client must send.
    if (seen.headers.value("user-agent") != "Vexalune v1.0.0" ||
        (api && seen.headers.value("accept") != "application/json")) {
        response.status = 400;
        return;
    }
    // Comes after the header check, so an API request with both a wrong user agent and a wrong key
    // gets 400, not 401.
    if (api && seen.headers.value("api-key") != kKey) {
        response.status = 401;
        return;
    }
    if (!api && seen.headers.contains("api-key")) {
        // The key never travels to the file's host.
        response.status = 400;
        return;
    }
    response.status = route.status;
    // A negative count, the default, sends the body in one go; 0 sends the head and stalls before
    // the first byte of the body.
    if (route.sendBeforeStall < 0) {
        response.set_content(route.body.toStdString(), route.contentType.toStdString());
        return;
    }
    // The provider runs after this function has returned, when `route` may be gone, so it captures
    // the body by shared pointer and the numbers by value.
    auto body = std::make_shared<std::string>(route.body.toStdString());
    const size_t first = static_cast<size_t>(route.sendBeforeStall);
    const std::chrono::milliseconds stall = route.stallMidBody;
    response.set_content_provider(
        body->size(), route.contentType.toStdString(),
        [this, body, first, stall](size_t offset, size_t, httplib::DataSink& sink) {
            // Called again with the offset moved on by what was written. With a body of 10 bytes
            // and `first` at 4, the first call writes 4 bytes at once; the second, at offset 4,
            // stalls and then writes the other 6.
            if (offset < first) {
                sink.write(body->data() + offset, first - offset);
                return true;
            }
            if (!pause(stall)) {
                // Giving false aborts the transfer, so shutdown leaves the client with less than
                // the announced length.
                return false;
            }
            sink.write(body->data() + offset, body->size() - offset);
            return true;
        });
}

} // namespace player_test
