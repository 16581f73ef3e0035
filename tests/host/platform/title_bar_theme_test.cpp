/*
 * Drives TitleBarTheme with no bus, with a bus that has a fake settings portal, and with a bus
 * that has none, and records each value it hands to its applier. The bus tests start a private
 * daemon, register the portal before the theme starts, and wait for the applier because answers
 * arrive asynchronously. The theme is destroyed before its connection is closed. The parameterised
 * cases at the end check on their own how a portal value is turned into dark or light.
 */
#include "host/platform/title_bar_theme.h"

#include "support/case_name.h"
#include "support/private_bus.h"
#include "support/run_task.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;

namespace {

// The settings portal's one setting the title bar reads, answered the way the real portal's
// Read() does: the value wrapped in one variant too many.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // As the cases below show, 1 asks for dark; 0 (no preference) and 2 (light) both give a light
    // title bar.
    uint scheme = 0;
public Q_SLOTS:
    // The slot's name is the D-Bus method name once the object is exported with ExportAllSlots, so
    // renaming it would break the call.
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != QStringLiteral("org.freedesktop.appearance") ||
            key != QStringLiteral("color-scheme")) {
            return QDBusVariant(QVariant());
        }
        // Must stay an unsigned value: QVariant keeps the type, and D-Bus sends it as such.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

// Each call of the applier adds one element to applied, so the tests see repeated or surplus calls
// as well as the last value.
class TitleBarThemeTest : public ::testing::Test {
protected:
    QWindow window;
    std::vector<bool> applied;
    TitleBarTheme::Applier record = [this](bool dark) { applied.push_back(dark); };
};

TEST_F(TitleBarThemeTest, WithoutABusTheTitleBarIsLight) {
    // No connection was opened under this name, so the object is a disconnected one.
    TitleBarTheme theme(window, QDBusConnection(QStringLiteral("absent")), record);
    theme.start();
    // Checked without waiting: light has to be applied before start() returns.
    EXPECT_EQ(applied, std::vector<bool>{false});
}

TEST_F(TitleBarThemeTest, FollowsThePortalAndItsChanges) {
    testing_support::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // Portal and theme get separate named connections, so their messages pass through the daemon
    // as between two programs.
    QDBusConnection service =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal"));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("app"));
    FakePortal portal;
    portal.scheme = 1;
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                       QDBusConnection::ExportAllSlots));
    {
        TitleBarTheme theme(window, client, record);
        theme.start();
        ASSERT_TRUE(testing_support::waitUntil([&] { return !applied.empty(); }));
        EXPECT_TRUE(theme.isDark());

        QDBusMessage changed = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The signal carries group, key and value, with the value in a single variant, unlike the
        // doubly wrapped answer of Read().
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(2u));
        service.send(changed);
        ASSERT_TRUE(testing_support::waitUntil([&] { return applied.size() == 2; }));
        EXPECT_FALSE(theme.isDark());
    }
    // Exactly two calls: dark for the first read of 1, light for the change to 2.
    EXPECT_EQ(applied, (std::vector<bool>{true, false}));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
}

TEST_F(TitleBarThemeTest, ABusWithoutPortalGivesLight) {
    testing_support::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("bare"));
    {
        TitleBarTheme theme(window, client, record);
        theme.start();
        // The failed call is reported through the bus too, so light comes only after a wait.
        ASSERT_TRUE(testing_support::waitUntil([&] { return !applied.empty(); }));
    }
    EXPECT_EQ(applied, std::vector<bool>{false});
    QDBusConnection::disconnectFromBus(QStringLiteral("bare"));
}

struct SchemeCase {
    const char* name;
    QVariant value;
    bool dark;
    // Found by GoogleTest through the argument's namespace; a failure then prints the case name
    // instead of raw bytes.
    friend void PrintTo(const SchemeCase& value, std::ostream* out) { *out << value.name; }
};

class PrefersDark : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(PrefersDark, ReadsTheColorScheme) {
    EXPECT_EQ(TitleBarTheme::prefersDark(GetParam().value), GetParam().dark);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefersDark,
    ::testing::Values(
        SchemeCase{"PreferDark", QVariant(1u), true},
        SchemeCase{"PreferLight", QVariant(2u), false},
        SchemeCase{"NoPreference", QVariant(0u), false},
        SchemeCase{"WrappedTwice",
                   QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))), true},
        SchemeCase{"NotANumber", QVariant(QStringLiteral("dark")), false},
        SchemeCase{"Missing", QVariant(), false}),
    testing_support::CaseName{});

} // namespace

#include "title_bar_theme_test.moc"
