// The desktop's colour scheme from the settings portal, against a portal of our own on a private
// message bus.
#include "app/platform/portal_color_scheme.h"
#include "app/platform/portal_names.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A private dbus-daemon for the test's lifetime.
class PrivateBus {
public:
    // The daemon writes its address as one line on standard output, so waiting for readable output
    // also waits until there is an address to connect to. A missing program, a failed start or 5 s
    // of silence leaves address_ empty, which running() reports as false.
    PrivateBus() {
        daemon_.setProgram(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")));
        // Without --nofork the daemon could detach from QProcess, and terminate() in the
        // destructor would no longer reach it.
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1")});
        daemon_.start();
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000)) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }

    // A new connection to the bus under its own name.
    QDBusConnection connect(const QString& name) const {
        // Qt keeps connections in a process-wide table by name: a name already in use returns the
        // existing connection and leaves the address unused.
        return QDBusConnection::connectToBus(address_, name);
    }

    bool running() const { return !address_.isEmpty(); }

private:
    QProcess daemon_;
    QString address_;
};

// The settings interface of the portal, answering Read like xdg-desktop-portal does: the value in
// a variant inside a variant.
class FakeSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Null: the key is unknown, as on a desktop without the setting.
    std::optional<uint> colorScheme;

public Q_SLOTS:
    QDBusVariant Read(const QString& settingsNamespace, const QString& key) {
        if (settingsNamespace != portal_names::appearanceNamespace ||
            key != portal_names::colorSchemeKey || !colorScheme) {
            // Sending the error is the whole answer to the call; Qt then drops the slot's return
            // value, so the variant returned below just satisfies the signature.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return QDBusVariant(QVariant(0));
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(*colorScheme))));
    }
};

// bus_ is declared first and so destroyed last: the daemon outlives the connection handle and the
// exported object.
class PortalColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start";
        service_ = bus_.connect(QStringLiteral("portal-side"));
        ASSERT_TRUE(service_.isConnected());
    }

    // Dropping both names matters beyond this test. The next test starts another daemon but asks
    // for the same names, and a leftover entry would hand it the connection to the old bus. Where
    // no portal was started, the unregister calls find nothing to undo.
    void TearDown() override {
        service_.unregisterObject(portal_names::path);
        service_.unregisterService(portal_names::service);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-side"));
        QDBusConnection::disconnectFromBus(QStringLiteral("app-side"));
    }

    // Puts a portal on the bus that answers with the given value (none: the key is unknown).
    void startPortal(std::optional<uint> colorScheme) {
        settings_.colorScheme = colorScheme;
        // The object goes up before the name is claimed, so a caller that finds the service also
        // finds its Read slot.
        ASSERT_TRUE(service_.registerObject(portal_names::path, &settings_,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service_.registerService(portal_names::service));
    }

    void sendChange(const QString& settingsNamespace, const QString& key, uint value) {
        QDBusMessage signal =
            QDBusMessage::createSignal(portal_names::path, portal_names::settingsInterface,
                                       portal_names::settingChangedSignal);
        // The signal carries its value in a single variant, unlike the reply of Read, which nests
        // two.
        signal << settingsNamespace << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(service_.send(signal));
    }

    std::unique_ptr<PortalColorScheme> makeScheme() {
        auto scheme = std::make_unique<PortalColorScheme>(bus_.connect(QStringLiteral("app-side")));
        // Runs until the first answer, or its failure, has been handled, so tests start from a
        // settled state. EXPECT is used because ASSERT needs a function returning void.
        EXPECT_TRUE(testing_support::waitUntil([&] { return scheme->settled(); }));
        return scheme;
    }

    PrivateBus bus_;
    // QDBusConnection has no default constructor; this unconnected placeholder stands until SetUp
    // assigns the real connection.
    QDBusConnection service_{QString()};
    FakeSettings settings_;
};

struct AnswerCase {
    const char* name;
    std::optional<uint> colorScheme;
    bool dark;
};

class PortalAnswer : public PortalColorSchemeTest,
                     public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PortalAnswer, FirstAnswerGivesThePreference) {
    // The portal must be on the bus before the scheme is made, or the scheme may settle without
    // it, as in NoPortalOnTheBusReadsLight.
    startPortal(GetParam().colorScheme);
    const auto scheme = makeScheme();
    EXPECT_EQ(scheme->prefersDark(), GetParam().dark);
}

INSTANTIATE_TEST_SUITE_P(Values, PortalAnswer,
                         ::testing::Values(AnswerCase{"preferDark", 1u, true},
                                           AnswerCase{"preferLight", 2u, false},
                                           AnswerCase{"noPreference", 0u, false},
                                           AnswerCase{"unknownValue", 7u, false},
                                           AnswerCase{"keyMissing", std::nullopt, false}),
                         testing_support::CaseName{});

TEST_F(PortalColorSchemeTest, NoPortalOnTheBusReadsLight) {
    const auto scheme = makeScheme();
    EXPECT_FALSE(scheme->prefersDark());
}

TEST_F(PortalColorSchemeTest, NoBusReadsLight) {
    PortalColorScheme scheme(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_TRUE(scheme.settled());
    EXPECT_FALSE(scheme.prefersDark());
}

TEST_F(PortalColorSchemeTest, FollowsTheDesktopWhenItChanges) {
    startPortal(2u);
    const auto scheme = makeScheme();
    // The spy starts after the scheme has settled, so the first answer isn't counted among the
    // changes.
    QSignalSpy changed(scheme.get(), &SystemColorScheme::prefersDarkChanged);

    sendChange(portal_names::appearanceNamespace, portal_names::colorSchemeKey, 1u);
    EXPECT_TRUE(testing_support::waitUntil([&] { return scheme->prefersDark(); }));
    EXPECT_EQ(changed.count(), 1);

    sendChange(portal_names::appearanceNamespace, portal_names::colorSchemeKey, 0u);
    EXPECT_TRUE(testing_support::waitUntil([&] { return !scheme->prefersDark(); }));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(PortalColorSchemeTest, OtherSettingsAreIgnored) {
    startPortal(2u);
    const auto scheme = makeScheme();
    QSignalSpy changed(scheme.get(), &SystemColorScheme::prefersDarkChanged);

    sendChange(portal_names::appearanceNamespace, QStringLiteral("accent-color"), 1u);
    sendChange(QStringLiteral("org.gnome.desktop.interface"), portal_names::colorSchemeKey, 1u);
    // A last, relevant change shows that the two before it were delivered and passed over.
    sendChange(portal_names::appearanceNamespace, portal_names::colorSchemeKey, 2u);
    // D-Bus keeps the order of one sender's messages, so dark here means the earlier three were
    // handled. The 2 repeats the light state and notifies nobody, leaving a count of 1. Had either
    // foreign signal been taken, the sequence dark, light, dark would have counted 3.
    sendChange(portal_names::appearanceNamespace, portal_names::colorSchemeKey, 1u);
    EXPECT_TRUE(testing_support::waitUntil([&] { return scheme->prefersDark(); }));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PortalColorSchemeTest, AChangeAfterAReaderWentReachesOnlyTheLiveOnes) {
    startPortal(2u);
    auto gone = makeScheme();
    // Both schemes ask for the name "app-side" and so share one connection; destroying the first
    // must not cut the second off from the signal.
    const auto live = makeScheme();
    gone.reset();
    sendChange(portal_names::appearanceNamespace, portal_names::colorSchemeKey, 1u);
    EXPECT_TRUE(testing_support::waitUntil([&] { return live->prefersDark(); }));
}

} // namespace

#include "portal_color_scheme_test.moc"
