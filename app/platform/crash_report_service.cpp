/*
 * Hands out one unowned pointer, null until setInstance stores another, so its owner must clear it
 * before destroying the service.
 */
#include "app/platform/crash_report_service.h"

namespace {
CrashReportService*& installed() {
    static CrashReportService* service = nullptr;
    return service;
}
} // namespace

CrashReportService::~CrashReportService() = default;

CrashReportService* CrashReportService::instance() {
    return installed();
}

void CrashReportService::setInstance(CrashReportService* service) {
    installed() = service;
}
