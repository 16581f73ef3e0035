#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it. Extra arguments are files to open.
# Also installs the desktop entry for this user, so "Open with" in a file manager starts the
# built program (or forwards to the running one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake --preset player >/dev/null
cmake --build --preset player --target vexalune

program="$root/build/player/host/vexalune"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data_home/applications" "$data_home/icons/hicolor/scalable/apps"
# Desktop-entry quoting: inside double quotes, escape \ " ` $ with a backslash; a literal % is %%.
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g')
# ... then made safe as sed replacement text.
exec_line=$(printf 'Exec="%s" %%F' "$quoted" | sed -e 's/[\\|&]/\\&/g')
try_line=$(printf 'TryExec=%s' "$program" | sed -e 's/[\\|&]/\\&/g')
sed -e "s|^Exec=vexalune %F|$exec_line|" -e "s|^TryExec=vexalune|$try_line|" \
    host/vexalune.desktop >"$data_home/applications/vexalune.desktop"
cp host/vexalune.svg "$data_home/icons/hicolor/scalable/apps/vexalune.svg"
if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$data_home/applications" >/dev/null 2>&1 || true
fi

exec "$program" "$@"
