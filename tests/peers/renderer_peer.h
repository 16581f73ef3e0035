#pragma once

// A gmediarender of a peer test program's own, for the whole program: a global test environment
// that fails at once outside the private test network (never on a real one), starts the renderer
// on its port of the test network, describes it, and keeps a temporary folder for the program's
// media. Beside it, what a renderer answers over AVTransport and the peers' polling wait. UI
// thread; the event loop turns while they wait.

#include "app/network/upnp_device.h"
#include "peers/upnp_peers.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace testing_support {

class RendererPeerEnvironment : public testing::Environment {
public:
    RendererPeerEnvironment(QString name, quint16 port, QString udn);
    ~RendererPeerEnvironment() override;

    void SetUp() override;
    void TearDown() override;

    const UpnpDevice& renderer() const { return *renderer_; }
    QString mediaPath() const { return media_->path(); }
    // The renderer's transport state (GetTransportInfo) and address (GetMediaInfo).
    QString transportState() const;
    QString currentUri() const;

private:
    QString name_;
    quint16 port_;
    QString udn_;
    std::unique_ptr<QTemporaryDir> media_;
    std::unique_ptr<UpnpPeers> peers_;
    std::unique_ptr<UpnpDevice> renderer_;
};

// The text of the element of what the renderer answers to the AVTransport action.
QString avTransportAnswer(const UpnpDevice& renderer, const QString& action,
                          const QString& element);
QString transportState(const UpnpDevice& renderer);
QString currentUri(const UpnpDevice& renderer);

// Polls every 50 ms until the check holds; false when it never did within the timeout (GStreamer
// is slow to start on a busy machine).
bool becomes(const std::function<bool()>& check,
             std::chrono::milliseconds timeout = std::chrono::seconds(15));

} // namespace testing_support
