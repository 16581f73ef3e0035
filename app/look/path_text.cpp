#include "app/look/path_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

namespace {
bool marked(const QString& text) {
    return text.contains(PathText::kBreak) || text.contains(PathText::kJoiner) ||
           text.contains(PathText::kFixedSpace);
}
} // namespace

PathText::PathText(QObject* parent) : QObject(parent) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::dataChanged, this, [this] { clean(QClipboard::Clipboard); });
    connect(clipboard, &QClipboard::selectionChanged, this,
            [this] { clean(QClipboard::Selection); });
}

void PathText::setPath(const QString& path) {
    if (path == m_path) {
        return;
    }
    m_path = path;
    m_shown = wrappable(path);
    Q_EMIT pathChanged();
}

QString PathText::wrappable(const QString& path) {
    if (marked(path)) {
        return path;
    }
    QString shown;
    shown.reserve(path.size() * 2);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, path);
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
        const QStringView cluster = QStringView(path).mid(start, end - start);
        // No joiner before a "/": lines never break before one anyway.
        if (!shown.isEmpty() && cluster != u"/" && shown.back() != kBreak) {
            shown.append(kJoiner);
        }
        // Qt's layout ends a full line at a space whatever the marks say, but not at a
        // no-break space.
        if (cluster == u" ") {
            shown.append(kFixedSpace);
        } else {
            shown.append(cluster);
        }
        if (cluster == u"/") {
            shown.append(kBreak);
        }
        start = end;
    }
    return shown;
}

QString PathText::plain(const QString& shown) {
    QString text = shown;
    text.remove(kBreak);
    text.remove(kJoiner);
    text.replace(kFixedSpace, u' ');
    return text;
}

void PathText::clean(int mode) {
    if (m_shown == m_path) {
        return;
    }
    const auto which = static_cast<QClipboard::Mode>(mode);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text(which);
    const QString clean = plain(text);
    // Only a piece of this path, which no other program made (not every platform reports who
    // owns the clipboard; Qt's copy already turns no-break spaces into spaces). Setting it again
    // signals once more, with nothing left to clean.
    if (marked(text) && !clean.isEmpty() && m_path.contains(clean)) {
        clipboard->setText(clean, which);
    }
}
