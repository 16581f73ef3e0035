#pragma once

// The fixture of the tests over the real authentication emulator: one emulator for the whole
// suite, started once, its accounts cleared before each test, and its output printed after a
// suite in which a test failed. Test thread.

#include "app/platform/cloud_config.h"

#include "support/auth_emulator.h"

#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

namespace testing_support {

class AuthEmulatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Fails the test at once when the emulator did not start.
    void SetUp() override;

    // The demo project's configuration, signing in at authHost and storing at storeHost.
    static CloudConfig configFor(const QUrl& authHost, const QUrl& storeHost);

    static inline AuthEmulator* emulator = nullptr;
    static inline QString startError;
};

} // namespace testing_support
