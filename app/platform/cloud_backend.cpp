/*
 * Keeps the process-wide client pointer, null until setInstance() stores one; replacing it deletes
 * nothing, and start-up is left to RestCloudBackend.
 */
#include "app/platform/cloud_backend.h"

#include "app/platform/rest_cloud_backend.h"

namespace {
CloudBackend*& installed() {
    static CloudBackend* client = nullptr;
    return client;
}
} // namespace

QCoro::Task<void> CloudBackend::initializeApp() {
    co_await RestCloudBackend::startDefault();
}

CloudBackend* CloudBackend::instance() {
    return installed();
}

void CloudBackend::setInstance(CloudBackend* client) {
    installed() = client;
}
