#include "app/network/byte_range.h"

#include "app/network/text_trim.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kSaturated = std::numeric_limits<qint64>::max();

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Decimal digits as a number, kSaturated when it does not fit: a 30-digit position is simply
// past the end of any file.
qint64 saturatedNumber(QStringView digits) {
    qint64 value = 0;
    for (const QChar c : digits) {
        const int digit = c.unicode() - u'0';
        if (value > (kSaturated - digit) / 10) {
            return kSaturated;
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<ByteRange> ByteRange::parse(const std::optional<QByteArray>& header, qint64 length) {
    if (!header || length <= 0) {
        return std::nullopt;
    }
    const QString value = trimText(QString::fromLatin1(*header));
    // "bytes=" digits "-" digits, nothing else; the unit is case-sensitive.
    const QLatin1String unit("bytes=");
    if (!value.startsWith(unit)) {
        return std::nullopt;
    }
    const QStringView rest = QStringView(value).sliced(unit.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    if (dash < 0) {
        return std::nullopt;
    }
    const QStringView first = rest.first(dash);
    const QStringView last = rest.sliced(dash + 1);
    if (!std::all_of(first.begin(), first.end(), isDigit) ||
        !std::all_of(last.begin(), last.end(), isDigit)) {
        return std::nullopt;
    }
    if (first.isEmpty() && last.isEmpty()) {
        return std::nullopt;
    }
    if (!first.isEmpty()) {
        const qint64 start = saturatedNumber(first);
        if (start >= length) {
            return std::nullopt;
        }
        const qint64 end =
            last.isEmpty() ? length - 1 : std::min(saturatedNumber(last), length - 1);
        if (end < start) {
            return std::nullopt;
        }
        return ByteRange{start, end};
    }
    // A suffix: the last n bytes, or the whole file when n is longer.
    const qint64 suffix = saturatedNumber(last);
    if (suffix == 0) {
        return std::nullopt;
    }
    return ByteRange{std::max<qint64>(length - suffix, 0), length - 1};
}
