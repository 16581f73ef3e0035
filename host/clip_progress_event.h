#pragma once

// A clip's progress on its way from the clip worker to the UI thread, where the channel host
// tells the application ("clipProgress"). The job is the number the application gave the call.

#include <QEvent>

#include <cstdint>

class ClipProgressEvent final : public QEvent {
public:
    ClipProgressEvent(std::int64_t clipJob, std::int64_t msDone, std::int64_t msTotal);
    static QEvent::Type eventType();

    std::int64_t job;
    std::int64_t done;
    std::int64_t total;
};
