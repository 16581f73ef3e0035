/*
 * Saves a picture or an A-B clip of the current video and reports the outcome through the hooks.
 * Both methods check their conditions at once, then start a detached coroutine that does the work.
 * That coroutine carries an AliveToken, and after a wait it asks the token before it goes on to
 * use the object or show a message.
 */
#include "app/player/screen_capture.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/player/capture_service.h"
#include "app/player/player_screen_services.h"

using std::chrono::milliseconds;

ScreenCapture::ScreenCapture(AbstractMediaPlayer& player, const PlayerScreenServices& services,
                             Hooks hooks)
    : m_player(player), m_services(services), m_hooks(std::move(hooks)) {}

ScreenCapture::~ScreenCapture() = default;

void ScreenCapture::takeScreenshot() {
    if (m_hooks.isAudio()) {
        return;
    }
    // The lambda captures nothing and gets what it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    async::detach(
        [](ScreenCapture* capture, async::AliveToken alive) -> QCoro::Task<void> {
            // Copies in this frame: the screen may close while the folder is asked for.
            const auto picturesFolder = capture->m_services.picturesFolder;
            const auto showMessage = capture->m_hooks.showMessage;
            AbstractMediaPlayer& player = capture->m_player;
            const QString title = capture->m_hooks.title();
            const QString folder = co_await picturesFolder();
            // Also guards the player reference, which is used next and is not kept alive by this
            // frame.
            if (!alive.alive()) {
                co_return;
            }
            const std::optional<QString> saved =
                co_await CaptureService::saveScreenshot(player, title, folder);
            if (alive.alive()) {
                const AppStrings& strings = AppStrings::current();
                showMessage(saved ? strings.savedToPictures() : strings.couldntTakeScreenshot());
            }
        }(this, m_alive.token()),
        QStringLiteral("player screenshot"));
}

void ScreenCapture::saveClip() {
    const AppStrings& strings = AppStrings::current();
    const std::optional<milliseconds> a = m_hooks.pointA();
    const std::optional<milliseconds> b = m_hooks.pointB();
    const std::optional<QString> file = m_hooks.libraryFile();
    // A missing library file gives the same message as missing points, and this is tested before
    // the platform's ability to cut.
    if (!a || !b || !file) {
        m_hooks.showMessage(strings.setAbPointsFirst());
        return;
    }
    if (!m_services.cutsClips()) {
        m_hooks.showMessage(strings.needsAndroid10());
        return;
    }
    // Shown until the outcome replaces it.
    m_hooks.showMessage(strings.savingClip());
    // If clip 1 is running when clip 2 starts, m_lastClip becomes 2, and what clip 1 reports from
    // then on is dropped, its final -1 included.
    const int clip = ++m_lastClip;
    // Only the clip started last moves the progress; one started before it ends unseen.
    const auto progress = [this, alive = m_alive.token(), clip](double fraction) {
        // The token comes first, as m_lastClip belongs to the object. The progress hook may be
        // empty; the other hooks are called without a test.
        if (alive.alive() && clip == m_lastClip && m_hooks.clipProgress) {
            m_hooks.clipProgress(fraction);
        }
    };
    progress(0);
    async::detach(
        [](ScreenCapture* capture, async::AliveToken alive, QString source, milliseconds from,
           milliseconds to, std::function<void(double)> told) -> QCoro::Task<void> {
            const auto cut = capture->m_services.saveClip;
            const auto showMessage = capture->m_hooks.showMessage;
            const std::optional<QString> saved =
                co_await cut(source, from, to, capture->m_hooks.title(), told);
            if (alive.alive()) {
                // Goes through the same filter, so an older clip cannot end the newer one's
                // progress. The outcome message is not filtered by clip number.
                told(-1);
                const AppStrings& texts = AppStrings::current();
                showMessage(saved ? texts.savedToMovies() : texts.couldntSaveClip());
            }
        }(this, m_alive.token(), *file, *a, *b, progress),
        QStringLiteral("player clip"));
}
