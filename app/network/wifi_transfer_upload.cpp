#include "app/network/wifi_transfer_upload.h"

#include <QDir>

#include <cstdio>

namespace {

// The most names tried before giving up: a folder with that many copies of one name is not a
// folder a browser fills by hand.
constexpr int kMaxCandidates = 10000;
constexpr int kMaxPartNames = 100;

// Creates the file, failing when it exists.
bool createExclusively(QFile& file, const QString& path) {
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
}

// The path with text put before the last "." of the file name (or at its end).
QString withBeforeExtension(const QString& path, const QString& text) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash) {
        return path + text;
    }
    return path.first(dot) + text + path.sliced(dot);
}

} // namespace

WifiTransferUpload::~WifiTransferUpload() {
    if (!finished_) {
        abandon();
    }
}

QString WifiTransferUpload::candidateName(const QString& name, int n) {
    if (n <= 1) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.first(dot);
    const QString extension = dot < 0 ? QString() : name.sliced(dot);
    return base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + extension;
}

QString WifiTransferUpload::unusedPath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString path = dir.filePath(candidateName(name, n));
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            return path;
        }
    }
}

std::unique_ptr<WifiTransferUpload> WifiTransferUpload::begin(const QString& folder,
                                                              const QString& name) {
    if (!QDir().mkpath(folder)) {
        return nullptr;
    }
    std::unique_ptr<WifiTransferUpload> upload(new WifiTransferUpload);
    const QDir dir(folder);
    QFile reservation;
    for (int n = 1; n <= kMaxCandidates && upload->target_.isEmpty(); ++n) {
        const QString path = dir.filePath(candidateName(name, n));
        if (createExclusively(reservation, path)) {
            upload->target_ = path;
        } else if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
            return nullptr; // not taken, yet it cannot be made: the folder refuses
        }
    }
    reservation.close();
    if (upload->target_.isEmpty()) {
        return nullptr;
    }
    for (int n = 1; n <= kMaxPartNames; ++n) {
        const QString part = n == 1 ? QStringLiteral(".part") : QStringLiteral(".part%1").arg(n);
        const QString path = withBeforeExtension(upload->target_, part);
        if (createExclusively(upload->file_, path)) {
            upload->temporary_ = path;
            return upload;
        }
    }
    return nullptr; // the destructor gives the reserved name back
}

bool WifiTransferUpload::write(const char* data, qint64 size) {
    while (size > 0) {
        const qint64 done = file_.write(data, size);
        if (done <= 0) {
            return false;
        }
        data += done;
        size -= done;
        written_ += done;
    }
    return true;
}

bool WifiTransferUpload::finish() {
    file_.close();
    if (file_.error() != QFileDevice::NoError) {
        return false;
    }
    // rename() replaces the empty reservation in one step; QFile::rename would refuse it.
    if (std::rename(QFile::encodeName(temporary_).constData(),
                    QFile::encodeName(target_).constData()) != 0) {
        return false;
    }
    finished_ = true;
    return true;
}

void WifiTransferUpload::abandon() {
    file_.close();
    if (!temporary_.isEmpty()) {
        QFile::remove(temporary_);
    }
    if (!target_.isEmpty()) {
        QFile::remove(target_);
    }
}
