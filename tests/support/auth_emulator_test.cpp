/*
 * Starts one emulator for the suite and shares it, with its start error, through static members
 * that the set-up before each test reads.
 */
#include "support/auth_emulator_test.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace testing_support {

void AuthEmulatorTest::SetUpTestSuite() {
    emulator = new AuthEmulator;
    // A failed start is only recorded here; SetUp() then fails each test with this text.
    startError = emulator->start();
}

void AuthEmulatorTest::TearDownTestSuite() {
    // The count covers the whole test program so far, so a failure in an earlier suite prints the
    // output too.
    if (::testing::UnitTest::GetInstance()->failed_test_count() > 0) {
        std::fprintf(stderr, "The emulator's output:\n%s\n", qPrintable(emulator->output()));
    }
    delete emulator;
    emulator = nullptr;
}

void AuthEmulatorTest::SetUp() {
    ASSERT_TRUE(startError.isEmpty()) << startError.toStdString();
    emulator->clearAccounts();
}

CloudConfig AuthEmulatorTest::configFor(const QUrl& authHost, const QUrl& storeHost) {
    return CloudConfig::parse(
        QJsonDocument(
            QJsonObject{
                {QStringLiteral("apiKey"), QStringLiteral("demo-key")},
                {QStringLiteral("projectId"), QString::fromLatin1(AuthEmulator::kProjectId)},
                {QStringLiteral("authHost"), authHost.toString()},
                {QStringLiteral("storeHost"), storeHost.toString()},
            })
            .toJson());
}

} // namespace testing_support
