#include "app/network/chromecast_discovery.h"

#include "app/network/cast_logging.h"

#include <qcoro/qcorotimer.h>

#include <QMap>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

#include <algorithm>

QCoro::Task<QList<ChromecastDevice>>
ChromecastDiscovery::discover(ChromecastSearchOptions options) {
    QMap<QString, ChromecastDevice> found;
    QList<QString> order;
    const NetworkAddresses::Listing listing = NetworkAddresses::list();
    {
        bool failed = false;
        QTimer wait;
        wait.setSingleShot(true);
        QUdpSocket socket;
        QObject::connect(&socket, &QUdpSocket::errorOccurred, &wait,
                         [&failed, &wait](QAbstractSocket::SocketError) {
                             // A socket error ends the search with what it has.
                             failed = true;
                             if (wait.isActive()) {
                                 wait.start(0);
                             }
                         });
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [&] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket.receiveDatagram();
                if (!datagram.isValid()) {
                    break;
                }
                const QHostAddress sender(datagram.senderAddress().toIPv4Address());
                for (const ChromecastDevice& device :
                     parseResponse(datagram.data(), sender.toString())) {
                    if (found.contains(device.address)) {
                        continue;
                    }
                    if (!acceptsAddress(device.address, sender, listing)) {
                        qCDebug(lcCast)
                            << "dropping a receiver whose address is off the LAN, from" << sender;
                        continue;
                    }
                    found.insert(device.address, device);
                    order.append(device.address);
                    if (options.onDevice) {
                        options.onDevice(device);
                    }
                }
            }
        });

        if (!socket.bind(QHostAddress::AnyIPv4, 0,
                         QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            failed = true;
        } else {
            socket.setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(1));
        }
        const QByteArray query = buildQuery();
        for (int i = 0; i < options.sends && !failed; ++i) {
            if (socket.writeDatagram(query, options.endpoint, options.port) < 0) {
                failed = true;
                break;
            }
            wait.start(options.gap);
            co_await wait;
        }
        if (!failed) {
            wait.start(options.listen);
            co_await wait;
        }
        if (failed) {
            qCDebug(lcCast) << "search ended by a socket error:" << socket.errorString();
        }
        socket.close();
    }

    QList<ChromecastDevice> devices;
    for (const QString& address : order) {
        devices.append(found.value(address));
    }
    std::stable_sort(devices.begin(), devices.end(),
                     [](const ChromecastDevice& a, const ChromecastDevice& b) {
                         return a.name.toLower() < b.name.toLower();
                     });
    co_return devices;
}

bool ChromecastDiscovery::acceptsAddress(const QString& address, const QHostAddress& sender,
                                         const NetworkAddresses::Listing& listing) {
    const QHostAddress host(address);
    if (host.protocol() != QAbstractSocket::IPv4Protocol) {
        return false;
    }
    if (host.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4)) {
        return true;
    }
    if (!listing) {
        return false;
    }
    for (const NetworkAddresses::Interface& interface : *listing) {
        for (const QNetworkAddressEntry& entry : interface.addresses) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol &&
                entry.prefixLength() > 0 && host.isInSubnet(entry.ip(), entry.prefixLength())) {
                return true;
            }
        }
    }
    return false;
}
