#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A file path shown as wrapped text: `shown` may break after each "/" and nowhere else, so a
// line never ends inside a folder's name (unless one name alone is wider than the line).
// Marks do it: a zero-width space after each "/", a word joiner between the characters of a
// name (grapheme clusters, so accents and emoji stay whole) and no-break spaces for its spaces. The
// marks must not travel: while this object lives, a copy of any part of `shown` put on the
// clipboard or the selection is replaced by the same part without them. A path that holds such
// marks itself is shown as it is. UI thread.
class PathText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged FINAL)
    Q_PROPERTY(QString shown READ shown NOTIFY pathChanged FINAL)

public:
    static constexpr char16_t kBreak = u'\u200B';      // zero-width space: a break may follow
    static constexpr char16_t kJoiner = u'\u2060';     // word joiner: no break on either side
    static constexpr char16_t kFixedSpace = u'\u00A0'; // no-break space, in place of a space

    explicit PathText(QObject* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path);
    QString shown() const { return m_shown; }

    static QString wrappable(const QString& path);
    static QString plain(const QString& shown);

Q_SIGNALS:
    void pathChanged();

private:
    void clean(int mode);

    QString m_path;
    QString m_shown;
};
