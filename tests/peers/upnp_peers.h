#pragma once

// The real UPnP peers of the peer tests and the UPnP benchmark: minidlna (a media server with a
// folder "songs" of generated 1-s MP3s and a folder "long" holding one 20-s FLAC) and
// gmediarender (a renderer playing into GStreamer's fakesink), each on a fixed port of v0 in the
// private test network (tests/peers/in_test_network.sh). start() makes the media, starts both and
// waits until minidlna has indexed every song and gmediarender answers GetTransportInfo. stop()
// ends both with SIGTERM. UI thread; the event loop turns while it waits.

#include "app/network/dlna_entry.h"
#include "app/network/upnp_device.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <vector>

namespace testing_support {

class UpnpPeers {
public:
    static constexpr quint16 serverPort = 8200;
    static constexpr quint16 rendererPort = 49494;
    static const QString serverName;
    static const QString rendererName;
    static const QString serverUdn;
    static const QString rendererUdn;

    UpnpPeers();
    ~UpnpPeers();

    // Empty on success, else what went wrong (a missing program is a failure).
    QString start(int songCount);
    // Starts one more renderer and waits until it answers; empty on success.
    QString addRenderer(const QString& name, quint16 port, const QString& udn);
    // Empty when every peer exited with status 0 after SIGTERM, else what went wrong.
    QString stop();

    QUrl serverDescription() const;
    QUrl rendererDescription() const;
    const UpnpDevice& server() const { return server_; }
    const UpnpDevice& renderer() const { return renderer_; }
    // The object id of the folder of songs and the 20-s song's entry.
    const QString& songsId() const { return songsId_; }
    const DlnaEntry& longSong() const { return long_; }
    // What the main renderer logged so far (for the message of a failing test).
    QString rendererLog() const;

private:
    QString makeMedia(int songCount);
    QString startServer();
    QString waitForServer(int songCount);
    static std::unique_ptr<QProcess> startRenderer(const QString& name, quint16 port,
                                                   const QString& udn, QString& failure);
    static QString waitForRenderer(QProcess& process, const QUrl& description, UpnpDevice& device);

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> minidlna_;
    std::unique_ptr<QProcess> gmediarender_;
    std::vector<std::unique_ptr<QProcess>> extraRenderers_;
    UpnpDevice server_;
    UpnpDevice renderer_;
    QString songsId_;
    DlnaEntry long_;
};

} // namespace testing_support
