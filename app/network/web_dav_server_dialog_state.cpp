/*
 * Checks a typed server by listing its folder once and reports the outcome through signals.
 * connectTo starts runConnect detached; runConnect sets m_busy around the network wait and ends in
 * either an error text or connected().
 */
#include "app/network/web_dav_server_dialog_state.h"

#include "app/network/network_screen_services.h"
#include "app/network/text_trim.h"
#include "app/network/web_dav_message.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"

void WebDavServerDialogState::connectTo(const QString& address, const QString& user,
                                        const QString& password) {
    async::detach(runConnect(address, user, password), QStringLiteral("WebDAV dialog: connect"));
}

// The parameters are taken by value because the coroutine outlives the caller's strings.
QCoro::Task<void> WebDavServerDialogState::runConnect(QString address, QString user,
                                                      QString password) {
    // A second call during a probe is dropped, not queued. No co_await stands between this test
    // and setting m_busy, so two calls cannot both pass.
    if (m_busy) {
        co_return;
    }
    const auto url = WebDavServer::parseUrl(address);
    if (!url) {
        m_errorText = AppStrings::of(this).notAWebAddress();
        Q_EMIT changed();
        co_return;
    }
    WebDavServer server;
    server.name = url->host();
    server.url = *url;
    server.user = trimText(user);
    server.pass = password;
    m_busy = true;
    m_errorText.clear();
    Q_EMIT changed();
    // Taken before the wait, as the view may destroy this object while the probe runs.
    const auto token = m_alive.token();
    std::optional<QString> failure;
    try {
        auto probing = networkScreenServices().listWebDav(server, server.url);
        co_await probing;
    } catch (const WebDavException& error) {
        failure = webDavMessage(AppStrings::of(this), error);
    } catch (const std::exception&) {
        failure = AppStrings::of(this).webDavUnreachable();
    }
    if (!token.alive()) {
        co_return;
    }
    m_busy = false;
    if (failure) {
        m_errorText = *failure;
        Q_EMIT changed();
        co_return;
    }
    Q_EMIT changed();
    Q_EMIT connected({{QStringLiteral("name"), server.name},
                      {QStringLiteral("url"), server.urlText()},
                      {QStringLiteral("user"), server.user},
                      {QStringLiteral("pass"), server.pass}});
}
