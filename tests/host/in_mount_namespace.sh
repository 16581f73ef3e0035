#!/bin/sh
# Runs CMD... in a private mount namespace with two small filesystems of its own (tmpfs), so
# that moves, copies and the trash can be tested across filesystems and against a full disk
# without touching the machine's mounts. Inside, VEXALUNE_OTHER_FS names a 64 MiB filesystem and
# VEXALUNE_SMALL_FS a 1 MiB one. Where no namespace can be made, CMD runs without them and its
# tests across filesystems skip themselves, saying why.
# Usage: tests/host/in_mount_namespace.sh CMD [ARG...]
if [ "${VEXALUNE_TEST_MOUNTS:-}" != 1 ]; then
  f=-rm; unshare -rm true 2>/dev/null || f=-m  # root without user namespaces
  if e=$(unshare $f true 2>&1); then
    VEXALUNE_TEST_MOUNTS=1 exec unshare $f sh "$0" "$@"
  fi
  echo "no mount namespace here ($e): tests across filesystems are skipped" >&2
  exec "$@"
fi
d=$(mktemp -d) || exit 1
mkdir "$d/other" "$d/small"
mount --make-rprivate / 2>/dev/null
if mount -t tmpfs -o size=64m tmpfs "$d/other" && mount -t tmpfs -o size=1m tmpfs "$d/small"; then
  export VEXALUNE_OTHER_FS="$d/other" VEXALUNE_SMALL_FS="$d/small"
else
  echo "no tmpfs could be mounted: tests across filesystems are skipped" >&2
fi
"$@"
rc=$?
umount "$d/other" "$d/small" 2>/dev/null
rm -rf "$d"
exit $rc
