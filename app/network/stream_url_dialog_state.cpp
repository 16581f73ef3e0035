/*
 * Checks what was entered in the dialog and turns it into a result for the view. Both entry points
 * leave the address rules to StreamHistoryStore and report through the one error text: a refused
 * address sets it, while an accepted one or a useful paste clears it.
 */
#include "app/network/stream_url_dialog_state.h"

#include "app/network/stream_history_store.h"
#include "app/network/text_trim.h"

#include "app/l10n/app_strings.h"

#include <QClipboard>
#include <QGuiApplication>

QVariantMap StreamUrlDialogState::submit(const QString& url, const QString& userAgent,
                                         const QString& referer) {
    const auto parsed = StreamHistoryStore::parseTyped(url);
    if (!parsed) {
        setErrorText(AppStrings::of(this).invalidStreamUrl());
        return {};
    }
    QVariantMap headers;
    // A field that trims to nothing adds no header, so an empty field never sends an empty value.
    if (const QString value = trimText(userAgent); !value.isEmpty()) {
        headers.insert(QStringLiteral("User-Agent"), value);
    }
    if (const QString value = trimText(referer); !value.isEmpty()) {
        headers.insert(QStringLiteral("Referer"), value);
    }
    setErrorText(QString());
    return {{QStringLiteral("url"), parsed->toString()}, {QStringLiteral("headers"), headers}};
}

QString StreamUrlDialogState::paste() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? trimText(clipboard->text()) : QString();
    if (text.isEmpty()) {
        return {};
    }
    setErrorText(QString());
    const auto found = StreamHistoryStore::findPlayable(text);
    // Text without a playable address is still handed over, so the user can correct it; submit()
    // judges it later.
    return found ? found->toString() : text;
}

void StreamUrlDialogState::setErrorText(const QString& text) {
    // Signals only on a real change, so repeated identical errors do not wake the bindings.
    if (m_errorText != text) {
        m_errorText = text;
        Q_EMIT errorTextChanged();
    }
}
