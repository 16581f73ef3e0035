#include "app/platform/cloud_backend.h"

QCoro::Task<void> CloudBackend::initializeApp() {
    throw CloudUnavailable();
    co_return;
}
