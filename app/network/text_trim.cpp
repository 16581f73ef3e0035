#include "app/network/text_trim.h"

namespace {
bool isBlank(QChar c) {
    // QChar::isSpace covers 9-13, 0x85 and the Unicode separators (0x20, 0xA0, 0x1680,
    // 0x2000-0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000).
    return c.isSpace() || c == QChar(0xFEFF);
}
} // namespace

QString trimText(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start])) {
        ++start;
    }
    while (end > start && isBlank(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}
