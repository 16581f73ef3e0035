// The "Me" section and the settings page: the time from the section bar's tap (the home's section
// index changing) to the first presented frame that shows the Me list (goal: p95 at most 150 ms),
// from the settings push to the first frame that shows its rows, past the loading state (goal:
// p95 at most 150 ms), and from a gesture switch's toggle to its value being in the preferences
// store (our work: the setter, the player settings' JSON and the SQLite write; goal: p95 at most
// 5 ms). The OpenSubtitles key is read from an in-memory credential store, so the desktop's
// keyring (another process) is not timed. Run it under xvfb-run from the release build.
//   me_settings [rounds, default 20]
#include "bench/bench_figures.h"
#include "bench/library_bench_environment.h"

#include "app/account/settings_screen_state.h"
#include "app/async/detach.h"
#include "app/platform/credential_store.h"
#include "app/platform/preferences.h"
#include "app/player/open_subtitles.h"
#include "app/player/player_prefs.h"
#include "app/shell/navigator.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using namespace library_bench;

// Secrets in memory, answered at once.
class MemoryCredentials final : public CredentialStore {
public:
    QCoro::Task<CredentialRead> read(QString key) override {
        const auto found = m_secrets.constFind(key);
        co_return found == m_secrets.cend() ? CredentialRead{CredentialRead::Status::NoEntry, {}}
                                            : CredentialRead{CredentialRead::Status::Found, *found};
    }
    QCoro::Task<void> write(QString key, QString secret) override {
        m_secrets.insert(key, secret);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        m_secrets.remove(key);
        co_return;
    }

private:
    QMap<QString, QString> m_secrets;
};

void print(const char* what, const std::vector<double>& samples, const char* goal) {
    std::printf("%s: samples %zu  p50 %.2f ms  p95 %.2f ms  max %.2f ms (%s)\n", what,
                samples.size(), percentile(samples, 0.5), percentile(samples, 0.95),
                samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end()), goal);
    std::fflush(stdout);
}

QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* named(QQuickView& view, const char* name) {
    return findNamed(view.contentItem(), QString::fromLatin1(name));
}

bool shown(QQuickItem* item) {
    return item != nullptr && item->isVisible() && item->width() > 0;
}

QCoro::Task<void> run(QQuickView& view, FrameTicks& ticks, int rounds) {
    std::vector<double> meShown;
    std::vector<double> settingsShown;
    std::vector<double> switchStored;
    QQuickItem* root = view.rootObject();
    for (int round = 0; round < rounds; ++round) {
        // ---- the section bar's tap ----
        QElapsedTimer clock;
        clock.start();
        root->setProperty("section", 1);
        meShown.push_back(
            co_await ticks.firstFrameWhere(clock, [&] { return shown(named(view, "meList")); }));
        co_await pause(200);

        // ---- the settings page ----
        clock.restart();
        async::detach(Navigator::instance().push(QStringLiteral("SettingsScreen")));
        settingsShown.push_back(co_await ticks.firstFrameWhere(clock, [&] {
            QQuickItem* list = named(view, "settingsList");
            return shown(list) && shown(named(view, "seekGesture"));
        }));
        co_await pause(200);

        // ---- a switch to its stored value ----
        QQuickItem* stack = named(view, "navigator");
        QQuickItem* page = stack->property("currentItem").value<QQuickItem*>();
        auto* state = page ? page->property("screenState").value<SettingsScreenState*>() : nullptr;
        if (state) {
            const bool on = !PlayerPrefs::gTap;
            const QString wanted =
                on ? QStringLiteral("\"gTap\":true") : QStringLiteral("\"gTap\":false");
            clock.restart();
            state->setTapGesture(on);
            while (!Preferences::instance()
                        .getString(QString::fromLatin1(player_prefs_key::store))
                        .value_or(QString())
                        .contains(wanted)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            switchStored.push_back(bench::elapsedMs(clock));
        }
        Navigator::instance().pop();
        root->setProperty("section", 0);
        co_await pause(400);
    }
    print("Me section, tap to first frame", meShown, "goal: p95 at most 150 ms");
    print("settings, open to first frame", settingsShown, "goal: p95 at most 150 ms");
    print("gesture switch, toggle to stored value", switchStored, "goal: p95 at most 5 ms");
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 20;

    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences =
        Preferences::open(folder.filePath(QStringLiteral("preferences.sqlite3")));
    Preferences::setInstance(preferences.get());
    MemoryCredentials credentials;
    OpenSubtitles::setCredentialStoreForTesting(&credentials);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.setSource(QUrl(QStringLiteral("qrc:/me_settings/MeSettings.qml")));
    if (!view.rootObject()) {
        return 1;
    }
    view.show();
    FrameTicks ticks(view);
    QTimer::singleShot(1000, &view, [&] {
        async::detach(run(view, ticks, rounds), QStringLiteral("me settings"));
    });
    const int code = app.exec();
    OpenSubtitles::setCredentialStoreForTesting(nullptr);
    Preferences::setInstance(nullptr);
    return code;
}
