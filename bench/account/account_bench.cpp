// Accounts over the REST back end: signing in until the Me card's state shows the user, against the
// authentication emulator's own answer time for the same two requests (goal: at most 100 ms
// more), and uploading a backup of 1 MB to the document-store peer, against curl posting the same
// body (goal: at most 1.2 times curl). Run from the release build after
// scripts/install-deps.sh --tests (the emulator).

#include "app/account/account_service.h"
#include "app/account/cloud_backup_service.h"
#include "app/account/me_tab_state.h"
#include "app/platform/cloud_config.h"
#include "app/platform/preferences.h"
#include "app/platform/rest_cloud_backend.h"

#include "bench/bench_figures.h"
#include "tests/support/auth_emulator.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/fake_document_store.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRounds = 20;
const QString kAddress = u"bench@example.com"_s;
const QString kPassword = u"bench-secret"_s;

// One POST of JSON through a plain network client; the answer's body.
QByteArray post(QNetworkAccessManager& network, const QUrl& url, const QJsonObject& body) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    QNetworkReply* reply =
        network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

void print(const char* what, const bench::Figures& f) {
    std::printf("%-44s p50 %8.2f ms  p95 %8.2f ms  worst %8.2f ms\n", what, f.p50, f.p95, f.worst);
}

} // namespace

int main(int argc, char** argv) {
    // The Me card's state reads the theme, which needs the GUI application (no window shows).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    // The card reads the PIN flag from the preferences: a store of its own.
    QTemporaryDir data;
    const std::unique_ptr<Preferences> preferences =
        Preferences::open(QDir(data.path()).filePath(u"preferences.sqlite3"_s));
    Preferences::setInstance(preferences.get());
    testing_support::AuthEmulator emulator;
    if (const QString error = emulator.start(); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    testing_support::FakeDocumentStore store(
        QString::fromLatin1(testing_support::AuthEmulator::kProjectId));
    const CloudConfig config = CloudConfig::parse(
        QJsonDocument(QJsonObject{{u"apiKey"_s, u"demo-key"_s},
                                  {u"projectId"_s,
                                   QString::fromLatin1(testing_support::AuthEmulator::kProjectId)},
                                  {u"authHost"_s, emulator.host().toString()},
                                  {u"storeHost"_s, store.host().toString()}})
            .toJson());
    testing_support::FakeCredentialStore credentials;
    RestCloudBackend backend(config, credentials);
    testing_support::runTask(backend.createUser(kAddress, kPassword), std::chrono::seconds(60));
    CloudBackend::setInstance(&backend);
    AccountService::available = true;

    // ---- signing in until the card shows the user ----
    MeTabState card;
    std::vector<double> ours;
    std::vector<double> raw;
    QNetworkAccessManager network;
    for (int round = 0; round < kRounds; ++round) {
        testing_support::runTask(backend.signOut());
        QElapsedTimer clock;
        double shown = -1;
        const QMetaObject::Connection watch = QObject::connect(&card, &MeTabState::changed, [&] {
            if (shown < 0 && card.accountTitle() == kAddress) {
                shown = bench::elapsedMs(clock);
            }
        });
        clock.start();
        testing_support::runTask(AccountService::logIn(kAddress, kPassword),
                                 std::chrono::seconds(60));
        QObject::disconnect(watch);
        ours.push_back(shown >= 0 ? shown : bench::elapsedMs(clock));

        clock.restart();
        const QJsonObject signedIn =
            QJsonDocument::fromJson(post(network,
                                         config.identityUrl(u"accounts:signInWithPassword"_s),
                                         {{u"email"_s, kAddress},
                                          {u"password"_s, kPassword},
                                          {u"returnSecureToken"_s, true}}))
                .object();
        post(network, config.identityUrl(u"accounts:lookup"_s),
             {{u"idToken"_s, signedIn.value(u"idToken"_s)}});
        raw.push_back(bench::elapsedMs(clock));
    }
    const bench::Figures signIn = bench::figures(ours);
    const bench::Figures emulatorOwn = bench::figures(raw);
    print("sign-in until the card shows the user", signIn);
    print("the emulator's own answers (same requests)", emulatorOwn);
    std::printf("overhead p50 %.2f ms (goal <= 100 ms)\n\n", signIn.p50 - emulatorOwn.p50);

    // ---- a backup of 1 MB ----
    const QString json = QString(CloudBackupService::kMaxBytes - 1000, u'x');
    std::vector<double> uploads;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        testing_support::runTask(CloudBackupService::upload(json), std::chrono::seconds(60));
        uploads.push_back(bench::elapsedMs(clock));
    }
    // curl posts the same commit, with the same token.
    const QString token = QString::fromUtf8(store.requests().last().headers.value("authorization"));
    QTemporaryFile body;
    body.open();
    body.write(store.requests().last().body);
    body.flush();
    const QString commitUrl = config.storeUrl(u"documents:commit"_s).toString();
    std::vector<double> curls;
    for (int round = 0; round < kRounds; ++round) {
        QProcess curl;
        QElapsedTimer clock;
        clock.start();
        curl.start(u"curl"_s,
                   {u"-s"_s, u"-o"_s, u"/dev/null"_s, u"-H"_s, u"Authorization: "_s + token,
                    u"-H"_s, u"Content-Type: application/json"_s, u"--data-binary"_s,
                    u"@"_s + body.fileName(), commitUrl});
        // The peer answers on this thread's event loop.
        while (!curl.waitForFinished(1)) {
            QCoreApplication::processEvents();
        }
        curls.push_back(bench::elapsedMs(clock));
    }
    const bench::Figures upload = bench::figures(uploads);
    const bench::Figures curlOwn = bench::figures(curls);
    print("backup upload of 1 MB", upload);
    print("curl posting the same body", curlOwn);
    std::printf("ratio p50 %.2f (goal <= 1.2)\n", upload.p50 / curlOwn.p50);

    CloudBackend::setInstance(nullptr);
    AccountService::available = false;
    Preferences::setInstance(nullptr);
    return 0;
}
