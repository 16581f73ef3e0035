/*
 * Keeps one gmediarender running for a whole test program and asks it over AVTransport what it is
 * doing. SetUp starts the process through UpnpPeers and stores its description; the member queries
 * dereference that stored device unchecked, so they need a SetUp that succeeded and a TearDown
 * still to come. The free functions send the same requests to a device the caller holds.
 */
#include "peers/renderer_peer.h"

#include "app/network/upnp.h"
#include "app/network/upnp_names.h"
#include "support/run_task.h"

#include <QUrl>

namespace testing_support {

RendererPeerEnvironment::RendererPeerEnvironment(QString name, quint16 port, QString udn)
    : name_(std::move(name)), port_(port), udn_(std::move(udn)) {}

RendererPeerEnvironment::~RendererPeerEnvironment() = default;

void RendererPeerEnvironment::SetUp() {
    ASSERT_EQ(qgetenv("VEXALUNE_TEST_NETWORK"), "1")
        << "run through tests/peers/in_test_network.sh, never on a real network";
    media_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(media_->isValid());
    peers_ = std::make_unique<UpnpPeers>();
    const QString failure = peers_->addRenderer(name_, port_, udn_);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // addRenderer waits until the renderer answers but keeps no description of it, so it is
    // fetched again here.
    const QList<UpnpDevice> devices = runTask(
        Upnp::describe(QUrl(QStringLiteral("http://127.0.0.2:%1/description.xml").arg(port_))));
    ASSERT_EQ(devices.size(), 1);
    renderer_ = std::make_unique<UpnpDevice>(devices[0]);
}

void RendererPeerEnvironment::TearDown() {
    renderer_.reset();
    // googletest calls TearDown even after a fatal failure in SetUp, so there may be no peers to
    // stop.
    if (peers_) {
        const QString failure = peers_->stop();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        peers_.reset();
    }
    media_.reset();
}

QString RendererPeerEnvironment::transportState() const {
    return testing_support::transportState(*renderer_);
}

QString RendererPeerEnvironment::currentUri() const {
    return testing_support::currentUri(*renderer_);
}

QString avTransportAnswer(const UpnpDevice& renderer, const QString& action,
                          const QString& element) {
    const XmlElement answer =
        runTask(Upnp::_call(*renderer.avTransport, action,
                            {{UpnpNames::argument::instanceId, UpnpNames::value::instanceZero}}));
    // A missing element and an empty one both give an empty string; a refused action throws out of
    // runTask instead.
    const auto found = answer.firstDescendant(element);
    return found ? found->content() : QString();
}

QString transportState(const UpnpDevice& renderer) {
    return avTransportAnswer(renderer, UpnpNames::action::getTransportInfo,
                             QStringLiteral("CurrentTransportState"));
}

QString currentUri(const UpnpDevice& renderer) {
    return avTransportAnswer(renderer, UpnpNames::action::getMediaInfo,
                             QStringLiteral("CurrentURI"));
}

bool becomes(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
    return waitUntil(
        [&] {
            if (check()) {
                return true;
            }
            // This inner check never holds, so the call just lets 50 ms pass between two checks.
            waitUntil([] { return false; }, std::chrono::milliseconds(50));
            return false;
        },
        timeout);
}

} // namespace testing_support
