#pragma once

// The one-line text prompt that renaming a video, naming a playlist and naming a new folder
// share: a dialog titled `title` with one field (starting with the initial text, all selected,
// focused), an optional hint, an optional note under the field, a counter against the maximum
// length (input stops there) and an error line; "Cancel" and the action button. The action trims
// the text and runs the validator: a message becomes the error line and the dialog stays open;
// no message closes it with the trimmed text. Enter in the field does nothing further.
//
// TextPrompt is the dialog's state (TextPromptDialog.qml binds to it); promptText shows it.
// UI thread.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The named arguments of promptText.
struct PromptOptions {
    std::optional<QString> hint = std::nullopt;
    int maxLength = 50;
    // A line under the field ("It will be created under Movies/").
    std::optional<QString> note = std::nullopt;
};

class TextPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by promptText")
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT FINAL)
    Q_PROPERTY(QString initialText READ initialText CONSTANT FINAL)
    Q_PROPERTY(QString hint READ hint CONSTANT FINAL)
    Q_PROPERTY(QString note READ note CONSTANT FINAL)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)

public:
    using Validator = std::function<std::optional<QString>(const QString& trimmed)>;

    TextPrompt(QString actionLabel, QString initialText, QString title, Validator validator,
               PromptOptions options, QObject* parent = nullptr);

    // Both ends lose white space: the code points 9 to 13 and 32, U+0085, U+00A0, the Unicode
    // space separators and the byte-order mark U+FEFF.
    static QString trim(const QString& text);

    const QString& title() const { return m_title; }
    const QString& actionLabel() const { return m_actionLabel; }
    const QString& initialText() const { return m_initialText; }
    QString hint() const { return m_options.hint.value_or(QString()); }
    QString note() const { return m_options.note.value_or(QString()); }
    int maxLength() const { return m_options.maxLength; }
    const QString& errorText() const { return m_errorText; }

    // The action button: trims and validates; emits accepted(trimmed) when the text passes,
    // otherwise shows the message as the error line.
    Q_INVOKABLE void submit(const QString& text);

Q_SIGNALS:
    void accepted(const QString& text);
    void errorTextChanged();

private:
    QString m_title;
    QString m_actionLabel;
    QString m_initialText;
    Validator m_validator;
    PromptOptions m_options;
    QString m_errorText;
};

// Shows the prompt and answers the trimmed, accepted text, or none when it was cancelled or
// dismissed. `context` is the calling screen.
QCoro::Task<std::optional<QString>> promptText(QObject* context, QString actionLabel,
                                               QString initialText, QString title,
                                               TextPrompt::Validator validator,
                                               PromptOptions options = {});
