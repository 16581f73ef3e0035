// The update check: reading the manifest, trusted addresses, build comparison, the once-a-day
// automatic check, and round trips to an HTTPS server of our own whose CA only the test trusts.
#include "app/account/account_preference_keys.h"
#include "app/account/update_actions.h"
#include "app/account/update_service.h"
#include "app/look/snackbars.h"
#include "app/platform/url_launcher.h"
#include "app/stores/store_clock.h"

#include "support/case_name.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"
#include "support/test_https_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;
using testing_support::runTask;
using testing_support::TestHttpsServer;

// Both hosts are trusted for downloads; the first also serves the page that a download falls back
// to.
const UpdateHosts kHosts{u"updates.example.org"_s, u"dl.updates.example.org"_s};

// One manifest and what should be read from it. An empty url means that the offer carries no
// address, and null notes mean that the notes are missing, not that they are blank.
struct ManifestCase {
    const char* name;
    Json manifest;
    std::optional<qint64> build; // none: no offer
    const char* url = "";
    const char* notesEn = nullptr;
    const char* notesMy = nullptr;
};

class ManifestTest : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestTest, ReadsTheLinuxMemberByTheDesktopRules) {
    const ManifestCase& c = GetParam();
    const auto info = UpdateInfo::fromManifest(c.manifest, UpdateInfo::kPlatform, kHosts);
    // Without an expected build there must be no offer at all, and the other columns are not
    // looked at.
    if (!c.build) {
        EXPECT_FALSE(info.has_value());
        return;
    }
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->build, *c.build);
    EXPECT_EQ(info->url, QString::fromUtf8(c.url));
    EXPECT_EQ(info->notesEn,
              c.notesEn ? std::optional(QString::fromUtf8(c.notesEn)) : std::nullopt);
    EXPECT_EQ(info->notesMy,
              c.notesMy ? std::optional(QString::fromUtf8(c.notesMy)) : std::nullopt);
}

// A build has to be a JSON number of at least 1 once its fraction is cut: 7.9 gives 7, 0 and "7"
// give nothing. The upper end is 2^53 = 9007199254740992, up to which a double holds each whole
// number; one more is refused. A version of blanks, the ideographic space included, counts as
// missing. An untrusted address costs the offer its url but not the build. Blank notes in the
// member count as missing, so " " falls back to "top my".
const ManifestCase kManifestCases[] = {
    {"Plain", {{"linux", {{"build", 12}, {"version", " 1.2 "}}}}, 12},
    {"NoVersion", {{"linux", {{"build", 12}}}}, std::nullopt},
    {"BlankVersion", {{"linux", {{"build", 12}, {"version", " \u3000"}}}}, std::nullopt},
    {"BuildZero", {{"linux", {{"build", 0}, {"version", "1"}}}}, std::nullopt},
    {"BuildAbsent", {{"linux", {{"version", "1"}}}}, std::nullopt},
    {"BuildNegative", {{"linux", {{"build", -4}, {"version", "1"}}}}, std::nullopt},
    {"BuildFractionCut", {{"linux", {{"build", 7.9}, {"version", "1"}}}}, 7},
    {"BuildText", {{"linux", {{"build", "7"}, {"version", "1"}}}}, std::nullopt},
    {"BuildAt2Pow53",
     {{"linux", {{"build", 9007199254740992ll}, {"version", "1"}}}},
     9007199254740992ll},
    {"BuildBeyond2Pow53",
     {{"linux", {{"build", 9007199254740993ll}, {"version", "1"}}}},
     std::nullopt},
    {"BuildHugeDouble", {{"linux", {{"build", 1e300}, {"version", "1"}}}}, std::nullopt},
    {"OnlyWindowsMember", {{"windows", {{"build", 5}, {"version", "1"}}}}, std::nullopt},
    {"PhoneTopLevel",
     {{"build", 5}, {"version", "1"}, {"apks", {{"arm64-v8a", "https://x"}}}},
     std::nullopt},
    {"LinuxNotObject", {{"linux", "1.2"}}, std::nullopt},
    {"TrustedUrl",
     {{"linux",
       {{"build", 3}, {"version", "1"}, {"url", " https://dl.updates.example.org/v.deb "}}}},
     3,
     "https://dl.updates.example.org/v.deb"},
    {"UntrustedUrl",
     {{"linux", {{"build", 3}, {"version", "1"}, {"url", "https://evil.org/v"}}}},
     3},
    {"NotesFromTopLevel",
     {{"notes_en", "top en"}, {"notes_my", "top my"}, {"linux", {{"build", 3}, {"version", "1"}}}},
     3,
     "",
     "top en",
     "top my"},
    {"NotesOfTheMemberWin",
     {{"notes_en", "top en"},
      {"notes_my", "top my"},
      {"linux", {{"build", 3}, {"version", "1"}, {"notes_en", "mine"}, {"notes_my", " "}}}},
     3,
     "",
     "mine",
     "top my"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ManifestTest, ::testing::ValuesIn(kManifestCases),
                         testing_support::CaseName{});

struct UrlCase {
    const char* name;
    const char* url;
    bool trusted;
};

class TrustedUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(TrustedUrlTest, OnlyHttpsOnTheTwoHostsWithoutAPort) {
    EXPECT_EQ(UpdateInfo::isTrustedUrl(QString::fromUtf8(GetParam().url), kHosts),
              GetParam().trusted);
}

const UrlCase kUrlCases[] = {
    {"UpdateHost", "https://updates.example.org/vexalune/a.deb", true},
    {"DownloadHost", "https://dl.updates.example.org/a.deb", true},
    {"HostCase", "https://DL.Updates.Example.org/a.deb", true},
    {"Http", "http://updates.example.org/a.deb", false},
    {"Port443", "https://updates.example.org:443/a.deb", false},
    {"OtherPort", "https://updates.example.org:8443/a.deb", false},
    {"EmptyPortIsTheDefault", "https://updates.example.org:/a.deb", true},
    {"UserInfoTrick", "https://updates.example.org@evil.org/a.deb", false},
    {"SuffixTrick", "https://updates.example.org.evil.org/a.deb", false},
    {"SubdomainOfTrusted", "https://x.updates.example.org/a.deb", false},
    {"NoHost", "https:///a.deb", false},
    {"NotUrl", "not a url", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, TrustedUrlTest, ::testing::ValuesIn(kUrlCases),
                         testing_support::CaseName{});

// With both hosts empty, even an address that is trusted under kHosts is refused.
TEST(UpdateHostsTest, NoHostTrustsNothing) {
    EXPECT_FALSE(UpdateInfo::isTrustedUrl(u"https://updates.example.org/a"_s, UpdateHosts{}));
}

// The installed version is given as text, as the application states it, and the manifest's build
// as a number.
struct BuildCase {
    const char* name;
    const char* installedVersion;
    qint64 manifestBuild;
    UpdateStatus status;
};

class BuildTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildTest, ComparesWholeBuildNumbers) {
    // The manifest goes through judge() as bytes, so decoding and reading are tested together with
    // the comparison.
    const Json manifest = {{"linux", {{"build", GetParam().manifestBuild}, {"version", "v"}}}};
    const qint64 installed =
        UpdateManifest::installedBuild(QString::fromUtf8(GetParam().installedVersion));
    const UpdateCheck check =
        UpdateManifest::judge(QByteArray::fromStdString(manifest.dump()), installed, kHosts);
    EXPECT_EQ(check.status, GetParam().status);
    // The offer is filled in even when the status is upToDate, so callers have to go by the status
    // and not by whether info is there.
    ASSERT_TRUE(check.info.has_value());
    EXPECT_EQ(check.info->build, GetParam().manifestBuild);
}

// The installed build is the number after the "+": "1.0+1042" gives 1042, which 1043 beats and
// 1042 does not. The version before it plays no part. With no number there, as in "1.0.2" or
// "1.0+beta", the installed build counts as lower than 1, so build 1 is already offered.
const BuildCase kBuildCases[] = {
    {"NewerBy1", "1.0+1042", 1043, UpdateStatus::available},
    {"Same", "1.0+1042", 1042, UpdateStatus::upToDate},
    // Only the last three digits counting would offer 43 over 1042 forever.
    {"LastThreeDigitsNotEnough", "1.0+1042", 43, UpdateStatus::upToDate},
    {"VersionTextIsNoOrder", "1.9+9", 10, UpdateStatus::available},
    {"NoBuildInVersion", "1.0.2", 1, UpdateStatus::available},
    {"BuildNotANumber", "1.0+beta", 1, UpdateStatus::available},
};
INSTANTIATE_TEST_SUITE_P(Cases, BuildTest, ::testing::ValuesIn(kBuildCases),
                         testing_support::CaseName{});

TEST(UpdateManifestTest, BodiesThatAreNoManifest) {
    EXPECT_FALSE(UpdateManifest::decode("[1]").has_value());
    // The byte 0xff occurs nowhere in valid UTF-8, so the body is refused although its JSON
    // structure is whole.
    EXPECT_FALSE(UpdateManifest::decode("{\"linux\":\"\xff\"}").has_value());
    EXPECT_FALSE(UpdateManifest::decode("<html>").has_value());
    // One byte more than the largest body that is accepted.
    EXPECT_FALSE(
        UpdateManifest::decode(QByteArray(UpdateManifest::kMaxBytes + 1, ' ')).has_value());
    // An empty object decodes; that it offers nothing is decided later, when the platform's member
    // is looked up.
    EXPECT_TRUE(UpdateManifest::decode("{}").has_value());
}

TEST(UpdateInfoTest, NotesByLanguage) {
    UpdateInfo info;
    info.notesEn = u"en"_s;
    // Burmese falls back to English while there are no Burmese notes; a language that has no notes
    // of its own, such as "de", gets the English ones too.
    EXPECT_EQ(info.notes(u"my"_s), u"en"_s);
    info.notesMy = u"my"_s;
    EXPECT_EQ(info.notes(u"my"_s), u"my"_s);
    EXPECT_EQ(info.notes(u"de"_s), u"en"_s);
}

// Replaces the hosts, the clock and the opening of addresses, which are shared by the whole
// process, and lets a test put its own answer in place of the network check.
class UpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHosts::setForTesting(kHosts);
        // The clock reads the member on each call, so a test moves time by changing now.
        StoreClock::setSourceForTesting([this] { return now; });
        // Records the address instead of starting a browser, and reports success.
        UrlLauncher::setOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    // The clock, the opener and the check capture this, so they must be taken out before the
    // fixture is destroyed, or a later test would call into a dead object.
    void TearDown() override {
        UpdateService::resetForTesting();
        UpdateHosts::resetForTesting();
        StoreClock::setSourceForTesting({});
        UrlLauncher::setOpenerForTesting({});
    }

    // The fixture's time in the unit in which the last automatic check is stored.
    qint64 nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch())
            .count();
    }
    // Stands in for the request and counts how often it is asked. The coroutine does not suspend,
    // so the captured check is read while the lambda still exists.
    void answer(UpdateCheck check) {
        UpdateService::setCheckForTesting([this, check]() -> QCoro::Task<UpdateCheck> {
            ++checks;
            co_return check;
        });
    }

    testing_support::TemporaryPreferences prefs;
    // A fixed time far from zero, so that going back some hours stays positive and no result
    // depends on the real date.
    StoreClock::TimePoint now = StoreClock::TimePoint(std::chrono::hours(500000));
    int checks = 0;
    QList<QUrl> opened;
};

// Leaves url empty, which is enough where only the build matters and makes download() use its
// fallback.
UpdateInfo offer(qint64 build) {
    UpdateInfo info;
    info.version = u"2.0"_s;
    info.build = build;
    return info;
}

TEST_F(UpdateServiceTest, AutoCheckAtMostOnceADay) {
    answer({UpdateStatus::available, offer(9)});
    // After 23 hours the check is not even asked for. After exactly 24 hours, 86,400,000 ms, it is
    // due, so the limit itself counts as a full day.
    prefs->setInt(account_keys::updateLastAutoCheck, nowMs() - 23 * 3600 * 1000);
    EXPECT_FALSE(runTask(UpdateService::autoCheck()).has_value());
    EXPECT_EQ(checks, 0);

    prefs->setInt(account_keys::updateLastAutoCheck, nowMs() - 24 * 3600 * 1000);
    EXPECT_EQ(runTask(UpdateService::autoCheck()), offer(9));
    EXPECT_EQ(checks, 1);
    // A check that got its answer moves the stored time to now, which starts the next day's wait.
    EXPECT_EQ(prefs->getInt(account_keys::updateLastAutoCheck), nowMs());
}

TEST_F(UpdateServiceTest, AFailedCheckDoesNotMoveTheTime) {
    // A default UpdateCheck stands for a failure. Thirty hours have passed, so the check does run,
    // but the stored time stays and the next automatic check is due at once.
    answer({});
    const qint64 last = nowMs() - 30 * 3600 * 1000;
    prefs->setInt(account_keys::updateLastAutoCheck, last);
    EXPECT_FALSE(runTask(UpdateService::autoCheck()).has_value());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(prefs->getInt(account_keys::updateLastAutoCheck), last);
}

TEST_F(UpdateServiceTest, APutOffBuildIsNotOfferedAgainAtStart) {
    answer({UpdateStatus::available, offer(9)});
    // Puts off build 9 and nothing else: build 10 is offered below.
    ASSERT_TRUE(UpdateService::dismiss(9));
    EXPECT_FALSE(runTask(UpdateService::autoCheck()).has_value());
    // Past the daily limit, so that the outcome depends on the build and not on the time.
    now += std::chrono::hours(25);
    answer({UpdateStatus::available, offer(10)});
    EXPECT_EQ(runTask(UpdateService::autoCheck()), offer(10));
    now += std::chrono::hours(25);
    // The answer carries an offer, but its status says that nothing is newer, and the status
    // decides.
    answer({UpdateStatus::upToDate, offer(10)});
    EXPECT_FALSE(runTask(UpdateService::autoCheck()).has_value());
}

TEST_F(UpdateServiceTest, DownloadOpensOnlyTrustedHttps) {
    UpdateInfo info = offer(3);
    info.url = u"https://dl.updates.example.org/v.deb"_s;
    EXPECT_TRUE(runTask(UpdateService::download(info)));
    // The same host over plain HTTP. The download still succeeds, but it opens the update page
    // instead of this address.
    info.url = u"http://dl.updates.example.org/v.deb"_s;
    EXPECT_TRUE(runTask(UpdateService::download(info)));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(u"https://dl.updates.example.org/v.deb"_s));
    EXPECT_EQ(opened[1], QUrl(u"https://updates.example.org/vexalune/"_s));

    // Without a host there is no page to fall back to, so nothing opens and the caller is told.
    UpdateHosts::setForTesting({});
    EXPECT_FALSE(runTask(UpdateService::download(offer(3))));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(UpdateServiceTest, NoUpdateHostAsksNothing) {
    UpdateHosts::setForTesting({});
    // answer() is not used here, so the real check runs and has to stop at the empty address.
    EXPECT_TRUE(UpdateService::manifestUrl().isEmpty());
    EXPECT_EQ(runTask(UpdateService::check()).status, UpdateStatus::unavailable);
}

// Round trips to the HTTPS server. The client trusts the test CA through its own configuration.
class UpdateRoundTripTest : public UpdateServiceTest {
protected:
    // The base goes first, as it sets the hosts; the server's address, the trusted CA and the
    // short limits then replace what a real check would use. If the server does not start, the
    // fatal failure keeps the test body from running.
    void SetUp() override {
        UpdateServiceTest::SetUp();
        const QString failure = server.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        UpdateService::setManifestUrlForTesting(server.url(u"/vexalune/latest.json"_s));
        UpdateService::setSslConfigurationForTesting(TestHttpsServer::clientConfiguration());
        // Both limits are 600 ms, so that a server that never finishes costs the test less than a
        // second or so.
        UpdateService::setTimingForTesting(
            {std::chrono::milliseconds(600), std::chrono::milliseconds(600)});
    }

    UpdateCheck check() { return runTask(UpdateService::check()); }

    TestHttpsServer server;
};

// The version is needed as well as the build, since a member without one offers nothing.
QByteArray manifestWithBuild(qint64 build) {
    const Json manifest = {{"linux", {{"build", build}, {"version", "9.9"}}}};
    return QByteArray::fromStdString(manifest.dump());
}

TEST_F(UpdateRoundTripTest, AManifestOver200) {
    // 1 << 30 is 1,073,741,824, far above a build that this program could have installed.
    server.setAnswer(TestHttpsServer::reply(200, manifestWithBuild(1 << 30)));
    const UpdateCheck result = check();
    EXPECT_EQ(result.status, UpdateStatus::available);
    ASSERT_TRUE(result.info.has_value());
    EXPECT_EQ(result.info->version, u"9.9"_s);
    // Header names ignore case, so the request is lower-cased before the search. The space after
    // the path in the next check proves that no query was added.
    EXPECT_TRUE(server.lastRequest().toLower().contains("cache-control: no-cache"));
    EXPECT_TRUE(server.lastRequest().startsWith("GET /vexalune/latest.json "));
}

TEST_F(UpdateRoundTripTest, FailuresAreUnavailable) {
    // Apart from the redirect, each body differs from a usable manifest in one respect. The 500
    // carries a good manifest, so the status alone must refuse it. In the bad UTF-8, 0xc3 opens a
    // two-byte character, but 0x28 is not a byte that can continue one. The 2 MiB of spaces before
    // "{}" are valid JSON, which leaves only the size to object to.
    const struct {
        const char* name;
        TestHttpsServer::Answer answer;
    } cases[] = {
        {"Status500", TestHttpsServer::reply(500, manifestWithBuild(5))},
        {"RedirectToHttp",
         TestHttpsServer::reply(302, {}, "Location: http://127.0.0.1:1/vexalune/latest.json\r\n")},
        {"BadUtf8",
         TestHttpsServer::reply(200, "{\"linux\":{\"version\":\"\xc3\x28\",\"build\":5}}")},
        {"TwoMiB", TestHttpsServer::reply(200, QByteArray(2 * 1024 * 1024, ' ') + "{}")},
        {"NotAnObject", TestHttpsServer::reply(200, "[]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(c.answer);
        const int before = server.requests();
        // Compares the whole result, so a failure must carry no offer either.
        EXPECT_EQ(check(), UpdateCheck{});
        // One request for each case: a failed check is not tried again.
        EXPECT_EQ(server.requests(), before + 1);
    }
}

TEST_F(UpdateRoundTripTest, AStalledOrDrippingServerRunsOutOfTime) {
    TestHttpsServer::Answer stall;
    stall.stall = true;
    TestHttpsServer::Answer drip = TestHttpsServer::reply(200, manifestWithBuild(5));
    // Something arrives every 100 ms, well inside 600 ms, so a limit on silence alone would not
    // end this check; the time of the whole check has to be bounded as well.
    drip.drip = std::chrono::milliseconds(100);
    for (const auto& answer : {stall, drip}) {
        server.setAnswer(answer);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(check(), UpdateCheck{});
        // Leaves plenty of room above the 600 ms limits for a slow machine, yet still catches a
        // check that waits on.
        EXPECT_LT(clock.elapsed(), 3000);
    }
}

TEST_F(UpdateRoundTripTest, TheProductionConfigurationRefusesTheTestCa) {
    // Drops the configuration that SetUp put in, so the default trust applies again.
    UpdateService::setSslConfigurationForTesting(std::nullopt);
    server.setAnswer(TestHttpsServer::reply(200, manifestWithBuild(5)));
    EXPECT_EQ(check(), UpdateCheck{});
    // The TLS handshake fails before a request is sent, so the server has none to count.
    EXPECT_EQ(server.requests(), 0);
}

// "Check for updates" at once: the checking message stays up to 15 s and goes when the answer
// comes, which then shows.
class CheckNowTest : public UpdateRoundTripTest {
protected:
    void SetUp() override {
        UpdateRoundTripTest::SetUp();
        // Snackbars outlives the fixture. With receiver as the context object, the connection ends
        // when the fixture does and the lambda is not called on a dead one.
        QObject::connect(&Snackbars::instance(), &Snackbars::message, &receiver,
                         [this](const QString& text) {
                             shown.append(text);
                             // Read while the message is being announced, so each duration belongs
                             // to the text at the same index of shown.
                             durations.append(Snackbars::instance().duration());
                         });
        // Makes the installed build 7, which the tests below match with a manifest of build 7.
        QCoreApplication::setApplicationVersion(u"1.0+7"_s);
    }
    void TearDown() override {
        // The version belongs to the whole process and would otherwise stay 7 for later tests.
        QCoreApplication::setApplicationVersion({});
        UpdateRoundTripTest::TearDown();
    }

    QObject receiver;
    QStringList shown;
    QList<int> durations;
};

TEST_F(CheckNowTest, UpToDateAndFailureAreTold) {
    // 7 against the installed 7 is not newer, so the answer is that the version is the latest.
    server.setAnswer(TestHttpsServer::reply(200, manifestWithBuild(7)));
    QObject screen;
    runTask(UpdateActions::checkForUpdatesNow(&screen));
    EXPECT_EQ(shown, QStringList({u"Checking for updates…"_s, u"You have the latest version"_s}));
    // The checking message is the first one and is given 15 s, long enough to stay up until the
    // answer replaces it.
    EXPECT_EQ(durations.value(0), 15000);

    shown.clear();
    server.setAnswer(TestHttpsServer::reply(500, {}));
    runTask(UpdateActions::checkForUpdatesNow(&screen));
    EXPECT_EQ(shown,
              QStringList({u"Checking for updates…"_s,
                           u"Couldn't check for updates. Check your internet connection."_s}));
}

TEST_F(CheckNowTest, AScreenThatClosedHearsNothingButTheCheckingMessageGoes) {
    server.setAnswer(TestHttpsServer::reply(200, manifestWithBuild(7)));
    auto screen = std::make_unique<QObject>();
    // The coroutine runs until it waits for the server, so the checking message is already up when
    // the screen is destroyed on the next line.
    auto checking = UpdateActions::checkForUpdatesNow(screen.get());
    screen.reset();
    // The rest of the check runs without its screen: the answer is not told, but the message that
    // waited for it is still taken down.
    runTask(std::move(checking));
    EXPECT_EQ(shown, QStringList({u"Checking for updates…"_s}));
    EXPECT_EQ(Snackbars::instance().text(), QString());
}

TEST(SnackbarsTest, HideTakesAwayOnlyTheMessageItNames) {
    Snackbars& messages = Snackbars::instance();
    // The object is shared by the whole process, so the test begins by showing a message of its
    // own and does not rely on what was there before.
    messages.show(u"first"_s, std::chrono::milliseconds(15000));
    EXPECT_EQ(messages.duration(), 15000);
    messages.show(u"second"_s);
    // The time used when the caller gives none; the 15 s of the message before it do not carry
    // over.
    EXPECT_EQ(messages.duration(), 4000);
    // "first" has already been replaced, so hiding it must leave "second" alone. This is what lets
    // a finished check hide its own message without taking away a newer one.
    messages.hide(u"first"_s);
    EXPECT_EQ(messages.text(), u"second"_s);
    messages.hide(u"second"_s);
    EXPECT_EQ(messages.text(), QString());
}

} // namespace
