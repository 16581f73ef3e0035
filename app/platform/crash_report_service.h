#pragma once

// The crash-report service of the cloud back end, as far as crash reporting needs it: its
// collection switch and its record operation. The back end has no configuration on this build,
// so there is no instance; tests install one. UI thread.

#include <qcoro/qcorotask.h>

#include <QString>

class CrashReportService {
public:
    virtual ~CrashReportService();

    // The service's instance; null when the back end provides none (always on this build).
    static CrashReportService* instance();
    // Installs the instance (not owned; nullptr: none).
    static void setInstance(CrashReportService* service);

    virtual QCoro::Task<void> setCollectionEnabled(bool enabled) = 0;
    virtual QCoro::Task<void> recordError(QString error, QString stackTrace, bool fatal) = 0;
};
