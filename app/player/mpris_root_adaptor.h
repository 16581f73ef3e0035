/*
 * Qt's D-Bus adaptor mechanism serves the bus from this class: property reads reach the const
 * getters, and method calls reach the public slots.
 */
#pragma once

// org.mpris.MediaPlayer2 of the media controls' service: who we are and a Raise that brings the
// window forward.

#include <QDBusAbstractAdaptor>
#include <QStringList>

class MprisService;

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // Adaptors must be created with new: Qt deletes them together with the object they are
    // attached to.
    explicit MprisRootAdaptor(MprisService* service);

    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    // The slot's name is the D-Bus method name, so its capital letter matters to callers.
    void Raise();
    // Does nothing, in keeping with CanQuit being false.
    void Quit() {}
};
