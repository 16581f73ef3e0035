#pragma once

// A loopback port whose connection queue is full: the kernel drops further connection attempts,
// so a client's connect hangs as it would against a host that does not answer. Test thread only.

namespace network_test {

class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    // 0 when the listener could not be set up.
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int m_port = 0;
};

} // namespace network_test
