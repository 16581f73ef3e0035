/*
 * Performs the update check over HTTP and keeps what the automatic check must remember between
 * runs. check() builds the request and passes the body to UpdateManifest; autoCheck() wraps it
 * with the daily interval and the put-off build, both held in Preferences. The replaceable
 * settings live in one Seams value that is read at each check, so a change takes effect from the
 * next one.
 */
#include "app/account/update_service.h"

#include "app/account/account_preference_keys.h"
#include "app/platform/http_exchange.h"
#include "app/platform/preferences.h"
#include "app/platform/url_launcher.h"
#include "app/stores/store_clock.h"

#include <QCoreApplication>

namespace {

struct Seams {
    UpdateService::Timing timing;
    std::optional<QSslConfiguration> ssl;
    std::optional<QUrl> manifestUrl;
    std::function<QCoro::Task<UpdateCheck>()> check;
};

Seams& seams() {
    static Seams value;
    return value;
}

QUrl onUpdateHost(const QString& path) {
    const QString host = UpdateHosts::current().updateHost;
    if (host.isEmpty()) {
        return {};
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(path);
    // A host name that QUrl rejects ends as the same empty address as a missing host, so callers
    // have one case to test.
    return url.isValid() ? url : QUrl();
}

} // namespace

QUrl UpdateService::manifestUrl() {
    if (seams().manifestUrl) {
        return *seams().manifestUrl;
    }
    return onUpdateHost(QStringLiteral("/vexalune/latest.json"));
}

QUrl UpdateService::productPage() {
    return onUpdateHost(QStringLiteral("/vexalune/"));
}

qint64 UpdateService::installedBuild() {
    return UpdateManifest::installedBuild(QCoreApplication::applicationVersion());
}

QCoro::Task<UpdateCheck> UpdateService::check() {
    const QUrl url = manifestUrl();
    // Covers a replaced manifest address too: it must be https like the built one.
    if (url.isEmpty() || url.scheme() != QStringLiteral("https")) {
        co_return UpdateCheck{};
    }
    const Timing timing = seams().timing;
    HttpExchangeRequest request;
    request.url = url;
    request.headers = {{QByteArrayLiteral("cache-control"), QByteArrayLiteral("no-cache")}};
    // A redirect is only another status: the manifest is read from its own address or not at all.
    request.redirects = HttpExchangeRequest::Redirects::Answer;
    request.idleLimit = timing.headers;
    request.headLimit = timing.headers;
    request.headLimitFromStart = true;
    request.bodyLimit = timing.body;
    // One byte more than a manifest may have, so that a larger body shows as cut.
    request.maxBody = UpdateManifest::kMaxBytes + 1;
    // If a cut body arrives as complete, its 1048577 bytes are one above kMaxBytes and decode()
    // turns it down by size, so a truncated manifest is not parsed.
    request.overflow = HttpExchangeRequest::Overflow::Cut;
    request.ssl = seams().ssl;
    request.wantsBody = [](int status) { return status == 200; };
    const HttpExchangeResult result = co_await HttpExchange::run(std::move(request));
    if (result.outcome != HttpExchangeResult::Outcome::Complete || result.status != 200) {
        co_return UpdateCheck{};
    }
    co_return UpdateManifest::judge(result.body, installedBuild());
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::autoCheck() {
    Preferences& preferences = Preferences::instance();
    const qint64 now = StoreClock::nowMs();
    const qint64 last = preferences.getInt(account_keys::updateLastAutoCheck).value_or(0);
    qint64 passed = 0;
    // The check is skipped only for a difference from 0 up to one millisecond short of 86400000. A
    // stored time in the future gives a negative difference, and one so extreme that the
    // subtraction overflows is no better; both let the check run, so a wrong clock cannot block it
    // for long.
    if (!__builtin_sub_overflow(now, last, &passed) && passed >= 0 &&
        passed < kAutoCheckInterval.count()) {
        co_return std::nullopt;
    }
    // A copy kept in this frame: if the replacement is a lambda coroutine, its captures live in
    // the function object, which must last through the wait even when the seam is changed.
    const auto custom = seams().check;
    auto checking = custom ? custom() : check();
    const UpdateCheck result = co_await checking;
    if (result.status == UpdateStatus::unavailable || !result.info) {
        co_return std::nullopt;
    }
    // Stored before the offer is weighed, so an up-to-date or put-off result also starts a new
    // interval. The time is the one taken before the request.
    preferences.setInt(account_keys::updateLastAutoCheck, now);
    const std::optional<qint64> dismissed = preferences.getInt(account_keys::updateDismissedBuild);
    // With nothing put off, the comparison with an empty optional is true and the offer stands.
    // After 42 was put off, 42 stays quiet and 43 is offered.
    if (result.status == UpdateStatus::available && result.info->build != dismissed) {
        co_return result.info;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> UpdateService::download(UpdateInfo info) {
    // The address is checked again because UpdateInfo is a plain struct that need not come from
    // fromManifest(), and against the hosts current at this moment.
    const QUrl url = !info.url.isEmpty() && UpdateInfo::isTrustedUrl(info.url)
                         ? QUrl(info.url, QUrl::StrictMode)
                         : productPage();
    // Only an https address ever goes to the browser.
    if (url.isEmpty() || url.scheme() != QStringLiteral("https")) {
        co_return false;
    }
    co_return UrlLauncher::open(url);
}

bool UpdateService::dismiss(qint64 build) {
    // Holds a single build, so putting off another one replaces the earlier.
    return Preferences::instance().setInt(account_keys::updateDismissedBuild, build);
}

void UpdateService::setTimingForTesting(Timing timing) {
    seams().timing = timing;
}

void UpdateService::setSslConfigurationForTesting(std::optional<QSslConfiguration> configuration) {
    seams().ssl = std::move(configuration);
}

void UpdateService::setManifestUrlForTesting(std::optional<QUrl> url) {
    seams().manifestUrl = std::move(url);
}

void UpdateService::setCheckForTesting(std::function<QCoro::Task<UpdateCheck>()> check) {
    seams().check = std::move(check);
}

void UpdateService::resetForTesting() {
    // Hosts replaced through UpdateHosts are not part of this state and need their own reset.
    seams() = Seams{};
}
