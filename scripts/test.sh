#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite, then runs each fuzz target briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh --tests

jobs=$(nproc)
cmake --preset asan
cmake --build --preset asan -j "$jobs"

# Leak detection is on by default; tests that render turn it off for themselves (Mesa unloads
# its drivers before the leak check, so their leaks cannot be suppressed by name).
# The sanitizer's tracking of dynamic TLS (the blocks of libraries opened with dlopen, libmpv's
# among them) guesses a block's bounds from the glibc 2.19 layout when the block's address is 16
# past a page, which it can be for the small blocks glibc now takes from malloc: the leak check
# then reads a made-up range and dies ("Tracer caught signal 11"). Without the tracking, the
# blocks are still reached as heap chunks through the thread's DTV.
export ASAN_OPTIONS="abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa and libmpv leak a little at exit with no frame of ours; only those are suppressed.
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
# No session bus (tests that need one start a private bus): without an address, libdbus tries to
# start a bus by forking from a threaded program, and under the sanitizers such a fork's child
# can hang on a lock another thread held, so the program asking waits for ever.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/vexalune-test-bus"
# Tests needing a display get one X server for the whole run; the others run offscreen.
xvfb-run -a -s "-screen 0 1280x800x24" \
    ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 300

# Fuzz targets: a short run each, so a crash or hang on garbage input fails the suite.
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
for target in build/fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    corpus=$(mktemp -d)
    # fuzz/seeds/<target> (the tests' fixtures), when present, seeds the run; it is only read.
    seeds=()
    if [ -d "fuzz/seeds/$(basename "$target")" ]; then
        seeds=("fuzz/seeds/$(basename "$target")")
    fi
    # The ID3 seeds are made here by the tests' oracle (mutagen and hand-built tags).
    if [ "$(basename "$target")" = fuzz_id3 ]; then
        id3_seeds=$(mktemp -d)
        /usr/bin/python3 tests/support/id3_oracle.py seeds "$id3_seeds"
        seeds=("$id3_seeds")
    fi
    echo "fuzzing $(basename "$target")"
    "$target" -max_total_time=30 -rss_limit_mb=1024 -timeout=5 "$corpus" "${seeds[@]}"
    rm -rf "$corpus" "${id3_seeds:-}"
    id3_seeds=
done
