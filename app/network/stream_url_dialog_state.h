#pragma once

// The state of the URL dialog of the network tab: reads the typed address (a bare host name
// gets "https://"), the optional User-Agent and Referer, and the clipboard for the paste button.
// Made by its view; UI thread.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class StreamUrlDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)

public:
    using QObject::QObject;

    const QString& errorText() const { return m_errorText; }

    // The dialog's answer, {url, headers}, or an empty map after setting the error text.
    Q_INVOKABLE QVariantMap submit(const QString& url, const QString& userAgent,
                                   const QString& referer);
    // The text to put in the address field from the clipboard: its first playable address, else
    // the trimmed text; empty when the clipboard holds no text (the field is then left alone).
    Q_INVOKABLE QString paste();

Q_SIGNALS:
    void errorTextChanged();

private:
    void setErrorText(const QString& text);

    QString m_errorText;
};
