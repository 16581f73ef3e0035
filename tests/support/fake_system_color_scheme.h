#pragma once

// A desktop colour-scheme preference the test sets by hand. List it among the test's sources.

#include "app/platform/system_color_scheme.h"

namespace testing_support {

class FakeSystemColorScheme final : public SystemColorScheme {
    Q_OBJECT

public:
    bool prefersDark() const override { return dark_; }

    void setPrefersDark(bool dark) {
        if (dark != dark_) {
            dark_ = dark;
            Q_EMIT prefersDarkChanged();
        }
    }

private:
    bool dark_ = false;
};

} // namespace testing_support
