#pragma once

// What the network screens' peer tests share, the state tests and the view tests alike: the
// scripted player that records what it was asked to play, a login checked by a GET as a player
// sends it, Apache mod_dav on loopback with an album folder and its saved server entry, an IPTV
// list served by our own HTTP server on loopback, and minidlna in the private test network.

#include "httplib_server.h"

#include "app/models/play_item.h"
#include "app/network/network_screen_services.h"
#include "app/network/web_dav_server.h"
#include "peers/apache_dav.h"
#include "peers/upnp_peers.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <string>

namespace network_test {

// What the screens asked the player to play, and how often.
struct Played {
    QList<PlayItem> items;
    int index = -1;
    int calls = 0;
};

// The application's network services with the player scripted: each play lands in `played`,
// which outlives the services.
NetworkScreenServices recordingPlays(Played& played);

// The HTTP status of a GET of the item's address with the item's own headers, as a player sends.
int statusOf(const PlayItem& item);

// Apache mod_dav on loopback whose "Album" folder holds "01 one.mp3", "02 two.mp3", "clip.mp4"
// and "notes.txt", and the saved server "Apache" at /dav/ with the login Apache accepts.
class ApacheAlbum {
public:
    ApacheAlbum();

    // Empty once Apache runs and the album is written; else what went wrong.
    const QString& error() const { return m_apache.error(); }
    const WebDavServer& server() const { return m_server; }
    QUrl url(const QString& encodedPath) const { return m_apache.url(encodedPath); }

private:
    testing_peers::ApacheDav m_apache;
    WebDavServer m_server;
};

// Our own HTTP server on loopback serving "/tv.m3u": 20 channels, the odd ones in "Sport" and
// the even ones in "News", every fourth from 1 named "Match <i>" and the others "Show <i>", each
// at http://127.0.0.1:9/<i>.ts.
class ChannelListServer {
public:
    ChannelListServer();

    QUrl listUrl() const { return m_http.url(QStringLiteral("/tv.m3u")); }
    int requests() const { return m_http.requests(); }

private:
    // Before the server, which serves it until it stops.
    std::string m_list;
    HttplibServer m_http;
};

// Starts minidlna with a folder of that many songs; a fatal failure outside the private test
// network (tests/peers/in_test_network.sh), so a test never reaches a real one.
void startInTestNetwork(testing_support::UpnpPeers& peers, int songs);

} // namespace network_test
