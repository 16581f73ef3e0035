#!/usr/bin/env bash
# Runs the include check on small trees made here, one include added to a clean tree per case,
# and checks its exit code and message.
set -euo pipefail
check=${1:?usage: check_includes_test.sh path/to/check-includes.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A clean tree: subsystems library, music, network, look, shell, a shared folder and the top level.
clean=$work/clean
mkdir -p "$clean"/app/{platform,look,shell,library/scan,music,network} "$clean/scripts"
printf '#include "app/platform/clock.h"\n#include <QString>\n' >"$clean/app/look/theme.h"
printf '#include "app/look/theme.h"\n' >"$clean/app/shell/page.h"
printf '#include "app/music/song.h"\n#include "app/library/scan/walk.h"\n' >"$clean/app/library/shelf.cpp"
printf '#include "app/platform/clock.h"\n' >"$clean/app/music/song.h"
printf '#include "app/library/shelf.h"\n#include "app/shell/page.h"\n' >"$clean/app/app_main.cpp"
touch "$clean"/app/platform/clock.h "$clean"/app/library/{shelf.h,scan/walk.h}
touch "$clean"/app/network/peer.h "$clean"/app/music/song_state.h
printf '# allowed\nlibrary>music\nshell>look\n' >"$clean/scripts/include-edges.txt"

failures=0
# file | line added to it | exit code | text the output must hold
cases='
|||0|includes: all run downward
app/library/scan/deep.cpp|#include <app/music/song.h>|0|all run downward
app/app_main.cpp|#include "app/network/peer.h"|0|all run downward
app/platform/clock.cpp|#include <app/library/shelf.h>|1|app/platform may include only
app/platform/clock.cpp|  #  include<app/music/song.h>|1|app/platform may include only
app/platform/clock.cpp|#include "../library/shelf.h"|1|never ../
app/music/song.cpp|#include <../network/peer.h>|1|never ../
app/library/shelf.cpp|#include "app/network/peer.h"|1|new edge library>network: not in
app/music/song.cpp|#include "app/library/shelf.h"|1|new edge music>library makes a two-way pair with library>music
app/library/shelf.cpp|#include "app/music/song_state.h"|1|includes another subsystem'"'"'s view state
app/look/theme.cpp|#include "app/shell/page.h"|1|app/look may include only
app/music/song.cpp|#include "app/app_main.h"|1|only the top-level app files include app/*.h
app/app_main.cpp|#include <host/host_window.h>|1|never includes the host
'
while IFS='|' read -r file line want_code want_text; do
    [ -n "$want_code" ] || continue
    tree=$work/case
    rm -rf "$tree" && cp -r "$clean" "$tree"
    [ -z "$file" ] || printf '%s\n' "$line" >>"$tree/$file"
    code=0
    out=$(bash "$check" "$tree" 2>&1) || code=$?
    if [ "$code" != "$want_code" ] || [[ "$out" != *"$want_text"* ]]; then
        echo "FAIL: ${file:-clean tree} + ${line:-nothing}: exit $code (want $want_code), output:"
        echo "$out"
        failures=$((failures + 1))
    fi
done <<<"$cases"

# --edges prints the tree's edges as a table the check accepts, and nothing else.
edges=$(bash "$check" --edges "$clean" | grep -v '^#')
if [ "$edges" != $'library>music\nshell>look' ]; then
    echo "FAIL: --edges printed: $edges"
    failures=$((failures + 1))
fi
rm -rf "$work/case" && cp -r "$clean" "$work/case"
bash "$check" --edges "$clean" >"$work/case/scripts/include-edges.txt"
if ! bash "$check" "$work/case" >/dev/null; then
    echo "FAIL: the tree does not pass its own --edges table"
    failures=$((failures + 1))
fi

# Without the table the check refuses to run rather than pass.
rm "$work/case/scripts/include-edges.txt"
code=0
bash "$check" "$work/case" >/dev/null 2>&1 || code=$?
if [ "$code" != 2 ]; then
    echo "FAIL: a tree without its table: exit $code (want 2)"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "check-includes: all cases pass"
exit $((failures > 0))
