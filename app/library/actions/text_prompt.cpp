/*
 * Keeps the state of a one-line prompt and runs the dialog around it. The coroutine creates the
 * state object, passes it to the dialog as a property and waits for the answer. Meanwhile each
 * submit trims and validates the text, which either sets the error line or goes out through the
 * accepted signal.
 */
#include "app/library/actions/text_prompt.h"

#include "app/library/actions/library_dialogs.h"
#include "app/library/library_logging.h"
#include "app/look/glass_dialog.h"

#include <QQmlEngine>

#include <exception>
#include <memory>

namespace {
bool isBlank(QChar c) {
    // QChar::isSpace covers 9-13, 32, 0x85 and the Unicode separators; the byte-order mark goes
    // too.
    return c.isSpace() || c == QChar(0xFEFF);
}
} // namespace

TextPrompt::TextPrompt(QString actionLabel, QString initialText, QString title, Validator validator,
                       PromptOptions options, QObject* parent)
    : QObject(parent), m_title(std::move(title)), m_actionLabel(std::move(actionLabel)),
      m_initialText(std::move(initialText)), m_validator(std::move(validator)),
      m_options(std::move(options)) {}

// Moves an index in from each end and cuts once. For "  a b " start stops at 2 and end at 5,
// giving "a b" with the inner space kept. In a text of blanks alone start reaches the end, the
// second loop does not run and the result is empty.
QString TextPrompt::trim(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start])) {
        ++start;
    }
    while (end > start && isBlank(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

void TextPrompt::submit(const QString& text) {
    const QString trimmed = trim(text);
    // Without a validator there is no message, so any text is accepted, an empty one included.
    const std::optional<QString> message = m_validator ? m_validator(trimmed) : std::nullopt;
    if (message) {
        // A repeated refusal with the same message emits nothing; the bindings are notified only
        // when the text changes.
        if (*message != m_errorText) {
            m_errorText = *message;
            Q_EMIT errorTextChanged();
        }
        return;
    }
    Q_EMIT accepted(trimmed);
}

QCoro::Task<std::optional<QString>> promptText(QObject* context, QString actionLabel,
                                               QString initialText, QString title,
                                               TextPrompt::Validator validator,
                                               PromptOptions options) {
    Q_UNUSED(context);
    auto prompt =
        std::make_unique<TextPrompt>(std::move(actionLabel), std::move(initialText),
                                     std::move(title), std::move(validator), std::move(options));
    // The unique_ptr in this coroutine owns the prompt until the dialog has ended; the QML engine
    // must not delete it as well.
    QQmlEngine::setObjectOwnership(prompt.get(), QQmlEngine::CppOwnership);
    QVariantMap properties{{QStringLiteral("prompt"), QVariant::fromValue(prompt.get())}};
    QVariant answer;
    try {
        auto showing = showGlassDialog(
            library_dialogs::contentUrl(QStringLiteral("TextPromptDialog")), std::move(properties));
        answer = co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "a text prompt could not be shown:" << error.what();
    }
    // The type decides, not the content: a dismissal or a failed show leaves no string and gives
    // none, whereas an empty string that passed the validator is still an answer.
    if (answer.typeId() != QMetaType::QString) {
        co_return std::nullopt;
    }
    co_return answer.toString();
}
