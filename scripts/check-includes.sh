#!/usr/bin/env bash
# Fails when an include runs upward: the shared folders (async, platform, l10n, models, stores)
# include only shared folders, app/look only those and itself, app/shell only those and look; a
# subsystem reaches another's services or page route, never its view states (*_state.h); the
# application never includes the host.
set -euo pipefail
cd "$(dirname "$0")/.."
shared="async|platform|l10n|models|stores"
fail=0
check() { # folder, allowed folders (regex)
    local hits
    hits=$(grep -rnE '#include "app/[a-z0-9_]+/' "app/$1" |
        grep -vE "#include \"app/($2)/" || true)
    if [ -n "$hits" ]; then echo "app/$1 may include only app/{${2//|/,}}:"; echo "$hits"; fail=1; fi
}
for d in async platform l10n models stores; do check "$d" "$shared"; done
check look "$shared|look"
check shell "$shared|look|shell"
for d in app/*/; do
    d=$(basename "$d")
    hits=$(grep -rnE '#include "app/[a-z0-9_]+/[a-z0-9_]+_state\.h"' "app/$d" |
        grep -vE "#include \"app/$d/" || true)
    if [ -n "$hits" ]; then echo "app/$d includes another subsystem's view state:"; echo "$hits"; fail=1; fi
done
hits=$(grep -rnE '#include "host/' app || true)
if [ -n "$hits" ]; then echo "the application includes the host:"; echo "$hits"; fail=1; fi
[ "$fail" -eq 0 ] && echo "includes: all run downward"
exit "$fail"
