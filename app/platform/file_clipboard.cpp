/*
 * Builds one QMimeData that holds the same file list twice, as URLs and as plain text, and gives
 * it to the clipboard once a running GUI application is confirmed.
 */
#include "app/platform/file_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QUrl>

std::unique_ptr<QMimeData> FileClipboard::mimeDataFor(const QStringList& paths) {
    QList<QUrl> urls;
    QByteArray copied("copy");
    urls.reserve(paths.size());
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls.append(url);
        copied += '\n';
        copied += url.toEncoded();
    }
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    data->setData(kCopiedFilesType, copied);
    return data;
}

bool FileClipboard::copyFiles(const QStringList& paths) {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QClipboard* clipboard = gui ? QGuiApplication::clipboard() : nullptr;
    if (clipboard == nullptr) {
        return false;
    }
    // The clipboard takes the data over.
    clipboard->setMimeData(mimeDataFor(paths).release());
    return true;
}
