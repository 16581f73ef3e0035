// DesktopMedia's rules for paths: the extensions that make a file a song or a video, and the key
// a path is known by. Pure functions, apart from the rest of the class so that the scan's file
// stays about scanning.
#include "app/library/scan/desktop_media.h"

#include <QDir>

QString DesktopMedia::extensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

const QSet<QString>& DesktopMedia::audioExtensions() {
    static const QSet<QString> set{
        QStringLiteral("mp3"),  QStringLiteral("m4a"),  QStringLiteral("aac"),
        QStringLiteral("flac"), QStringLiteral("wav"),  QStringLiteral("ogg"),
        QStringLiteral("oga"),  QStringLiteral("opus"), QStringLiteral("wma"),
        QStringLiteral("alac"), QStringLiteral("aiff"), QStringLiteral("aif"),
        QStringLiteral("ape"),  QStringLiteral("mka"),  QStringLiteral("amr")};
    return set;
}

const QSet<QString>& DesktopMedia::videoExtensions() {
    static const QSet<QString> set{
        QStringLiteral("mp4"),  QStringLiteral("m4v"),  QStringLiteral("mkv"),
        QStringLiteral("webm"), QStringLiteral("avi"),  QStringLiteral("mov"),
        QStringLiteral("wmv"),  QStringLiteral("flv"),  QStringLiteral("ts"),
        QStringLiteral("m2ts"), QStringLiteral("mts"),  QStringLiteral("mpg"),
        QStringLiteral("mpeg"), QStringLiteral("3gp"),  QStringLiteral("ogv"),
        QStringLiteral("vob"),  QStringLiteral("divx"), QStringLiteral("asf"),
        QStringLiteral("rm"),   QStringLiteral("rmvb")};
    return set;
}

bool DesktopMedia::isAudioPath(const QString& path) {
    return audioExtensions().contains(extensionOf(path));
}

bool DesktopMedia::isVideoPath(const QString& path) {
    return videoExtensions().contains(extensionOf(path));
}

QString DesktopMedia::pathKey(const QString& path) {
    return QDir::cleanPath(path);
}
