#include "app/platform/cloud_backend.h"

namespace {
CloudBackend*& installed() {
    static CloudBackend* client = nullptr;
    return client;
}
} // namespace

QCoro::Task<void> CloudBackend::initializeApp() {
    throw CloudUnavailable();
    co_return;
}

CloudBackend* CloudBackend::instance() {
    return installed();
}

void CloudBackend::setInstance(CloudBackend* client) {
    installed() = client;
}
