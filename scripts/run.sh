#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it. Extra arguments are files to open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vexalune
exec "$root/build/release/host/vexalune" "$@"
