// The WebDAV server dialog's and folder page's states over a scripted server.

#include "fake_network_screens.h"

#include "app/l10n/app_strings.h"
#include "app/network/network_routes.h"
#include "app/network/web_dav_browse_screen_state.h"
#include "app/network/web_dav_error.h"
#include "app/network/web_dav_server_dialog_state.h"

#include "support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using testing_support::FakeNetworkScreens;
using testing_support::runTask;

namespace {

WebDavEntry file(const QString& name, const QString& base = u"http://127.0.0.1:9/dav/"_qs) {
    WebDavEntry entry;
    entry.name = name;
    entry.uri = QUrl(base + name);
    entry.size = 0;
    return entry;
}

WebDavEntry directory(const QString& name) {
    WebDavEntry entry;
    entry.name = name;
    entry.uri = QUrl(u"http://127.0.0.1:9/dav/"_qs + name + u"/"_qs);
    entry.isDir = true;
    return entry;
}

WebDavServer server(const QString& user = u"ann"_qs, const QString& pass = u"secret"_qs) {
    WebDavServer made;
    made.name = u"127.0.0.1"_qs;
    made.url = QUrl(u"http://127.0.0.1:9/dav/"_qs);
    made.user = user;
    made.pass = pass;
    return made;
}

// A listing that answers the entries, or fails with the error once set.
struct Listing {
    QList<WebDavEntry> entries;
    std::optional<WebDavError> failure;
    QList<WebDavServer> asked;

    static QCoro::Task<QList<WebDavEntry>> list(Listing* self, WebDavServer probed) {
        self->asked.append(probed);
        if (self->failure) {
            throw WebDavException(*self->failure);
        }
        co_return self->entries;
    }
};

class WebDavScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.listWebDav = [this](WebDavServer probed, QUrl) {
            return Listing::list(&listing, probed);
        };
    }

    std::unique_ptr<WebDavBrowseScreenState> browse(WebDavServer at = server()) {
        auto state = std::make_unique<WebDavBrowseScreenState>();
        state->setRoute(QVariant::fromValue(WebDavBrowseRoute{at, at.url, at.name}));
        EXPECT_TRUE(testing_support::waitUntil([&] { return !state->loading(); }));
        return state;
    }

    FakeNetworkScreens fake;
    Listing listing;
};

TEST_F(WebDavScreensTest, TheDialogReadsTheFieldsAndAnswersOnlyAfterTheProbe) {
    struct Case {
        const char* name;
        QString address;
        std::optional<QString> url; // none: refused before any probe
    };
    for (const Case& c :
         {Case{"no scheme is http", u"nas.local:5005/dav"_qs, u"http://nas.local:5005/dav/"_qs},
          Case{"https kept", u" https://nas.local/dav/ "_qs, u"https://nas.local/dav/"_qs},
          Case{"ftp refused", u"ftp://nas.local/"_qs, std::nullopt},
          Case{"empty refused", u"  "_qs, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        listing.asked.clear();
        WebDavServerDialogState dialog;
        QSignalSpy connected(&dialog, &WebDavServerDialogState::connected);
        runTask(dialog.runConnect(c.address, u"  ann "_qs, u" pa ss "_qs));
        if (!c.url) {
            EXPECT_EQ(dialog.errorText(), AppStrings::current().notAWebAddress());
            EXPECT_TRUE(listing.asked.isEmpty());
            EXPECT_EQ(connected.count(), 0);
            continue;
        }
        ASSERT_EQ(connected.count(), 1);
        const QVariantMap answer = connected[0][0].toMap();
        EXPECT_EQ(answer.value(u"url"_qs).toString(), *c.url);
        EXPECT_EQ(answer.value(u"user"_qs).toString(), u"ann"_qs);
        EXPECT_EQ(answer.value(u"pass"_qs).toString(), u" pa ss "_qs) << "the password as typed";
        ASSERT_EQ(listing.asked.size(), 1);
        EXPECT_FALSE(listing.asked[0].headers().isEmpty());
    }
}

TEST_F(WebDavScreensTest, AFailingProbeSaysWhyAndKeepsTheDialogOpen) {
    listing.failure = WebDavError::unauthorized;
    WebDavServerDialogState dialog;
    QSignalSpy connected(&dialog, &WebDavServerDialogState::connected);
    runTask(dialog.runConnect(u"http://127.0.0.1:9/dav/"_qs, u"ann"_qs, u"wrong"_qs));
    EXPECT_EQ(connected.count(), 0);
    EXPECT_FALSE(dialog.busy());
    EXPECT_EQ(dialog.errorText(), u"The server refused the user name or password"_qs);
}

TEST_F(WebDavScreensTest, WithoutCredentialsNoHeaderGoesInTheProbeOrWithPlayback) {
    WebDavServerDialogState dialog;
    runTask(dialog.runConnect(u"http://127.0.0.1:9/dav/"_qs, QString(), QString()));
    ASSERT_EQ(listing.asked.size(), 1);
    EXPECT_TRUE(listing.asked[0].headers().isEmpty());

    listing.entries = {file(u"a.mp3"_qs)};
    const auto state = browse(server(QString(), QString()));
    runTask(state->runOpen(0));
    ASSERT_EQ(fake.played.size(), 1);
    EXPECT_TRUE(fake.played[0].items[0].headers().isEmpty());
}

TEST_F(WebDavScreensTest, OtherFilesAreGreyedAndASongPlaysOnlyTheSongsWithTheLogin) {
    listing.entries = {directory(u"Albums"_qs), file(u"a.mp3"_qs), file(u"clip.mkv"_qs),
                       file(u"notes.txt"_qs), file(u"b.flac"_qs)};
    const auto state = browse();
    const QVariantList rows = state->rows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0].toMap().value(u"enabled"_qs).toBool());
    EXPECT_FALSE(rows[3].toMap().value(u"enabled"_qs).toBool());
    EXPECT_EQ(rows[1].toMap().value(u"subtitle"_qs).toString(), u"0 B"_qs);

    runTask(state->runOpen(3));
    EXPECT_TRUE(fake.played.isEmpty()) << "a greyed file opens nothing";

    runTask(state->runOpen(4));
    ASSERT_EQ(fake.played.size(), 1);
    const auto& played = fake.played[0];
    ASSERT_EQ(played.items.size(), 2);
    EXPECT_EQ(played.index, 1);
    EXPECT_EQ(played.items[1].title(), u"b.flac"_qs);
    EXPECT_TRUE(played.items[0].isAudio());
    EXPECT_EQ(played.items[0].headers(), server().headers());

    runTask(state->runOpen(2));
    ASSERT_EQ(fake.played.size(), 2);
    ASSERT_EQ(fake.played[1].items.size(), 1) << "a video plays the videos";
    EXPECT_FALSE(fake.played[1].items[0].isAudio());

    runTask(state->runOpen(0));
    ASSERT_EQ(fake.pushes.size(), 1);
    const auto route = fake.pushes[0].properties.value(u"route"_qs).value<WebDavBrowseRoute>();
    EXPECT_EQ(route.folder, QUrl(u"http://127.0.0.1:9/dav/Albums/"_qs));
    EXPECT_EQ(route.title, u"Albums"_qs);
}

TEST_F(WebDavScreensTest, TheLoginGoesOnlyWithFilesOnTheServersOwnOrigin) {
    listing.entries = {file(u"a.mp3"_qs), file(u"b.mp3"_qs, u"https://127.0.0.1:9/dav/"_qs),
                       file(u"c.mp3"_qs, u"http://127.0.0.1:10/dav/"_qs),
                       file(u"d.mp3"_qs, u"http://elsewhere.example/dav/"_qs)};
    const auto state = browse();
    runTask(state->runOpen(0));
    ASSERT_EQ(fake.played.size(), 1);
    const auto& items = fake.played[0].items;
    ASSERT_EQ(items.size(), 4);
    EXPECT_FALSE(items[0].headers().isEmpty());
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(items[i].headers().isEmpty()) << items[i].title()->toStdString();
    }
    EXPECT_TRUE(WebDavBrowseScreenState::isOnServer(QUrl(u"HTTP://127.0.0.1:80/x"_qs),
                                                    QUrl(u"http://127.0.0.1/dav/"_qs)));
}

TEST_F(WebDavScreensTest, AFailingReloadReplacesTheListWithTheError) {
    listing.entries = {file(u"a.mp3"_qs)};
    const auto state = browse();
    ASSERT_EQ(state->rows().size(), 1);
    listing.failure = WebDavError::unreachable;
    runTask(state->runLoad());
    EXPECT_TRUE(state->rows().isEmpty());
    EXPECT_EQ(state->errorText(), AppStrings::current().webDavUnreachable());
}

} // namespace
