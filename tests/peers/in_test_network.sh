#!/bin/sh
# Runs CMD... and the peers it starts in a private network namespace, so that multicast and
# test servers never reach a real network. Inside: lo up, and a veth pair v0/v1 with multicast
# on (peers built on libupnp refuse loopback interfaces); v0 carries 127.0.0.2/32 and the route
# for the multicast groups 239.0.0.0/8. Peers bind to v0, tests reach them at 127.0.0.2. lo takes
# multicast too, with the mDNS group routed on it (avahi answers on lo). The mount namespace is
# private, so a peer may mount over /run and /etc for itself.
# Tests can tell they are inside by VEXALUNE_TEST_NETWORK=1.
# Exits 77 (skipped) when no namespace can be made here; otherwise with CMD's status.
# Usage: tests/peers/in_test_network.sh CMD [ARG...]
if [ "${VEXALUNE_TEST_NETWORK:-}" != 1 ]; then
  f=-rmn; unshare -rmn true 2>/dev/null || f=-mn  # root without user namespaces
  e=$(unshare $f true 2>&1) || { echo "SKIPPED: $e" >&2; exit 77; }
  VEXALUNE_TEST_NETWORK=1 exec unshare $f --pid --fork --kill-child sh "$0" "$@"
fi
set -e
ip link set lo up
ip link set lo multicast on
ip route add 224.0.0.251/32 dev lo src 127.0.0.1  # no src: mDNS queries leave from 0.0.0.0
ip link add v0 type veth peer name v1  # libupnp refuses loopback
for d in v0 v1; do echo 1 >/proc/sys/net/ipv6/conf/$d/disable_ipv6; ip link set $d up multicast on; done  # no DAD wait
ip addr add 127.0.0.2/32 dev v0
echo 1 >/proc/sys/net/ipv4/conf/v0/route_localnet
ip route add 239.0.0.0/8 dev v0 src 127.0.0.2  # no src: sent from 0.0.0.0
set +e
"$@"  # no exec: PID 1 ending kills leftovers
