// The network's debug lines stay off unless the logging rules turn them on: a hostile SSDP
// responder can make one for every reply it sends.

#include "app/network/cast_logging.h"
#include "app/network/media_server_logging.h"
#include "app/network/network_log.h"
#include "app/network/upnp.h"
#include "app/network/upnp_logging.h"
#include "app/network/upnp_names.h"
#include "support/case_name.h"
#include "support/fake_http_server.h"
#include "support/fake_ssdp_responder.h"
#include "support/run_task.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

using std::chrono::milliseconds;
using testing_support::FakeHttpServer;
using testing_support::FakeSsdpResponder;
using testing_support::runTask;

namespace {

// Qt's message handler is a plain function pointer and can carry no state of its own, so the lines
// go to this one list, shared by the tests and cleared in SetUp().
QStringList& captured() {
    static QStringList lines;
    return lines;
}

// Looks at the category and not the message type, so an info or warning line under the prefix
// counts too. Other messages are dropped, not passed to the previous handler.
void capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (context.category && QByteArrayView(context.category).startsWith("vexalune.")) {
        captured().append(text);
    }
}

// Rules from the environment outrank setFilterRules(): a run that sets them is skipped.
class NetworkLogging : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
            GTEST_SKIP() << "QT_LOGGING_RULES is set";
        }
        captured().clear();
        previous_ = qInstallMessageHandler(capture);
        installed_ = true;
    }
    void TearDown() override {
        if (installed_) {
            qInstallMessageHandler(previous_);
        }
        // Filter rules hold for the whole process; left in place, debug rules from one test would
        // make the next one's "off by default" check fail.
        QLoggingCategory::setFilterRules(QString());
    }

    QtMessageHandler previous_ = nullptr;
    // TearDown() runs even after a skip in SetUp(), when no handler was installed; without this
    // flag it would then replace the current handler with the null in previous_.
    bool installed_ = false;
};

TEST_F(NetworkLogging, AHostileResponderLeavesNoLinesUntilTheRulesAskForThem) {
    // Every reply names a LOCATION on another host than its sender: each is refused, with a line.
    FakeHttpServer elsewhere(QHostAddress(QStringLiteral("127.0.0.3")));
    QList<QByteArray> replies;
    for (int i = 0; i < 20; ++i) {
        replies.append(
            FakeSsdpResponder::reply("LOCATION: " + elsewhere.url("/d.xml").toEncoded()));
    }
    FakeSsdpResponder responder(replies);
    UpnpSearchOptions options;
    options.endpoint = responder.address();
    options.port = responder.port();
    options.sends = 1;
    options.listen = milliseconds(300);

    // The first search must log nothing. The second, with the same replies, shows that they do
    // produce lines, so the first silence is not just a search that heard nothing.
    EXPECT_TRUE(runTask(Upnp::discover(UpnpNames::mediaServer, options)).isEmpty());
    EXPECT_EQ(captured(), QStringList());

    QLoggingCategory::setFilterRules(QStringLiteral("vexalune.upnp.debug=true"));
    EXPECT_TRUE(runTask(Upnp::discover(UpnpNames::mediaServer, options)).isEmpty());
    // One line for each of the 20 replies; a lower bound, as the category may log other lines as
    // well.
    EXPECT_GE(captured().size(), 20);
    // Counted over both searches: no refused LOCATION was ever connected to.
    EXPECT_EQ(elsewhere.connections(), 0);
}

struct CategoryCase {
    const char* name;
    const QLoggingCategory& (*category)();
    friend void PrintTo(const CategoryCase& c, std::ostream* out) { *out << c.name; }
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class NetworkCategory : public NetworkLogging, public testing::WithParamInterface<CategoryCase> {};

TEST_P(NetworkCategory, LogsInfoButNotDebugUntilTheRulesAskForIt) {
    const QLoggingCategory& category = GetParam().category();
    EXPECT_TRUE(category.isInfoEnabled());
    EXPECT_FALSE(category.isDebugEnabled());
    // The last part is the message type, so the pattern is "vexalune.*". The reference taken
    // earlier sees the change, since Qt updates the category object itself.
    QLoggingCategory::setFilterRules(QStringLiteral("vexalune.*.debug=true"));
    EXPECT_TRUE(category.isDebugEnabled());
}

INSTANTIATE_TEST_SUITE_P(Categories, NetworkCategory,
                         testing::Values(CategoryCase{"network", &lcNetwork},
                                         CategoryCase{"upnp", &lcUpnp},
                                         CategoryCase{"cast", &lcCast},
                                         CategoryCase{"media_server", &lcMediaServer}),
                         testing_support::CaseName{});

} // namespace
