/*
 * Formats a byte count with the largest fitting unit.
 */
#include "app/library/format_bytes.h"

#include <array>

QString formatBytes(qint64 bytes) {
    static constexpr std::array<const char16_t*, 5> kUnits{u"B", u"KB", u"MB", u"GB", u"TB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // The unit is chosen before rounding, so 1048575 bytes stop at 1023.999 KB and read "1024.0
    // KB", while 1048576 reads "1.0 MB".
    while (value >= 1024.0 && unit < kUnits.size() - 1) {
        value /= 1024.0;
        ++unit;
    }
    const QString number = unit == 0 ? QString::number(bytes) : QString::number(value, 'f', 1);
    return number + u' ' + QString::fromUtf16(kUnits[unit]);
}
