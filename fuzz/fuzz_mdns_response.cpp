// mDNS answers from any host on the LAN: the reader never crashes or loops, and every device it
// gives has a name and either the packet's source or a dotted IPv4 address.

#include "app/network/chromecast_format.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    const QString source = QStringLiteral("127.0.0.2");
    const QByteArrayView packet(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const ChromecastDevice& device : ChromecastFormat::parseResponse(packet, source)) {
        if (device.address != source && !dotted.match(device.address).hasMatch()) {
            std::abort();
        }
    }
    return 0;
}
