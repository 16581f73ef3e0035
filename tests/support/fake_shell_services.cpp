/*
 * Records calls and serves prepared answers, with one mutex over the records, the gate and the
 * event list. The getters return copies, so a test can read them while workers go on recording. A
 * thumbnail job announces itself at the gate and waits there; waitForJobAtGate() and openGate()
 * work through the same condition variable, which lets a test stop a job midway and then release
 * it.
 */
#include "support/fake_shell_services.h"

#include <stdexcept>

namespace testing_support {

void FakeShellServices::closeGate(bool stubborn) {
    const std::lock_guard lock(mutex_);
    gateClosed_ = true;
    stubborn_ = stubborn;
}

void FakeShellServices::openGate() {
    {
        const std::lock_guard lock(mutex_);
        gateClosed_ = false;
    }
    gateChanged_.notify_all();
}

// Returns false on a timeout. A job that finds the gate open is not seen here, since it raises and
// lowers the count without letting go of the lock.
bool FakeShellServices::waitForJobAtGate(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return gateChanged_.wait_for(lock, timeout, [this] { return waitingAtGate_ > 0; });
}

std::vector<FakeShellServices::ThumbnailCall> FakeShellServices::thumbnailCalls() const {
    const std::lock_guard lock(mutex_);
    return thumbnailCalls_;
}

std::vector<QStringList> FakeShellServices::probeCalls() const {
    const std::lock_guard lock(mutex_);
    return probeCalls_;
}

std::vector<QStringList> FakeShellServices::recycleCalls() const {
    const std::lock_guard lock(mutex_);
    return recycleCalls_;
}

QStringList FakeShellServices::revealCalls() const {
    const std::lock_guard lock(mutex_);
    return revealCalls_;
}

std::vector<QString> FakeShellServices::events() const {
    const std::lock_guard lock(mutex_);
    return events_;
}

void FakeShellServices::addEvent(const QString& event) {
    const std::lock_guard lock(mutex_);
    events_.push_back(event);
}

// Gives one result per path, in the order asked. The call is recorded before a throw, which drops
// the results gathered so far.
std::vector<std::optional<MediaProbe>> FakeShellServices::probe(const QStringList& paths,
                                                                std::stop_token) {
    std::vector<std::optional<MediaProbe>> results;
    const std::lock_guard lock(mutex_);
    probeCalls_.push_back(paths);
    for (const QString& path : paths) {
        if (path == throwingPath) {
            throw std::runtime_error("probe failed");
        }
        const auto found = probes.find(path);
        results.push_back(found != probes.end() ? std::optional(found->second) : std::nullopt);
    }
    return results;
}

QByteArray FakeShellServices::thumbnailJpeg(const QString& path, int width, int height,
                                            std::stop_token stop) {
    std::unique_lock lock(mutex_);
    thumbnailCalls_.push_back({path, width, height, std::this_thread::get_id()});
    ++waitingAtGate_;
    gateChanged_.notify_all();
    // Read once as the job arrives, so a later closeGate() does not change how a job already
    // waiting behaves.
    if (stubborn_) {
        gateChanged_.wait(lock, [this] { return !gateClosed_; });
    } else {
        // A stop request ends this wait with the gate still closed; the job then goes on to its
        // normal answer, so the caller has to discard it.
        gateChanged_.wait(lock, stop, [this] { return !gateClosed_; });
    }
    --waitingAtGate_;
    // Logged before the possible throw, so failed and stopped jobs leave an event as well.
    events_.push_back(QStringLiteral("thumbnail ended ") + path);
    if (path == throwingPath) {
        throw std::runtime_error("thumbnail failed");
    }
    const auto found = thumbnails.find(path);
    return found != thumbnails.end() ? found->second : QByteArray();
}

// Touches nothing on disk: it returns the given paths, in order, less those in refusedByTrash.
QStringList FakeShellServices::recycle(const QStringList& paths) {
    const std::lock_guard lock(mutex_);
    recycleCalls_.push_back(paths);
    QStringList gone;
    for (const QString& path : paths) {
        if (!refusedByTrash.contains(path)) {
            gone.append(path);
        }
    }
    return gone;
}

void FakeShellServices::setRevealShows(bool shows) {
    const std::lock_guard lock(mutex_);
    revealShows_ = shows;
}

void FakeShellServices::reveal(const QString& path, std::function<void(bool shown)> done) {
    bool shows = false;
    {
        const std::lock_guard lock(mutex_);
        revealCalls_.append(path);
        shows = revealShows_;
    }
    // Called on the caller's thread before reveal() returns, and outside the lock, so that the
    // callback may use this object without deadlocking on the mutex.
    done(shows);
}

std::vector<std::pair<QString, QString>> FakeShellServices::knownFolders() {
    const std::lock_guard lock(mutex_);
    return folders;
}

} // namespace testing_support
