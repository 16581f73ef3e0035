/*
 * Carries clip progress as a Qt event whose type number is registered once, on first use, and then
 * kept.
 */
#include "host/clip_progress_event.h"

ClipProgressEvent::ClipProgressEvent(std::int64_t clipJob, std::int64_t msDone,
                                     std::int64_t msTotal)
    : QEvent(eventType()), job(clipJob), done(msDone), total(msTotal) {}

QEvent::Type ClipProgressEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
