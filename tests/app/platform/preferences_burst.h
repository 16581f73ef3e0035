#pragma once

// The burst of writes that the crash tests run in a child process, numbered so that the test can
// compute what the file must hold after any acknowledged prefix. Shared by the child and the test.

#include "app/platform/preferences.h"

#include <vector>

namespace preferences_burst {

inline std::vector<PreferenceWrite> operation(qint64 n) {
    using namespace Qt::StringLiterals;
    const QString number = QString::number(n);
    switch (n % 5) {
    case 0:
    case 3: {
        // Every tenth value is large, so that many kills land inside a long write.
        const qsizetype repeats = n % 10 == 0 ? 4000 : 2;
        return {{u"text_"_s + number, PreferenceValue(std::in_place_type<QString>,
                                                      u"value %1;"_s.arg(n).repeated(repeats))}};
    }
    case 1:
        return {
            {u"real_"_s + number, PreferenceValue(std::in_place_type<double>, double(n) + 0.25)}};
    case 2:
        return {{u"flag_"_s + QString::number(n % 7),
                 PreferenceValue(std::in_place_type<bool>, n % 2 == 0)}};
    default:
        // A batch: a counter, a list and the removal of the text written just before.
        return {{u"count"_s, PreferenceValue(std::in_place_type<qint64>, n)},
                {u"list_"_s + number,
                 PreferenceValue(std::in_place_type<QStringList>,
                                 QStringList{QString(), u"a,b"_s, u"line\nbreak"_s, number})},
                {u"text_"_s + QString::number(n - 1), std::nullopt}};
    }
}

} // namespace preferences_burst
