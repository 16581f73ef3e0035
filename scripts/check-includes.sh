#!/usr/bin/env bash
# Fails when an include runs upward or adds an edge between two subsystems.
#
#   check-includes.sh [tree]          checks the tree (default: this repository)
#   check-includes.sh --edges [tree]  prints the edges between subsystems the tree has now, in
#                                     the form of scripts/include-edges.txt
#
# A subsystem is the first folder under app/ (look, shell, library, player, music, network,
# account); its subfolders belong to it. The shared folders (async, platform, l10n, models, stores,
# media) include only shared folders; app/look only those and itself, app/shell only those and
# look; any other edge between two subsystems must be listed in scripts/include-edges.txt, so a new
# one (a two-way pair above all) is a choice, not an accident. No subsystem includes another's
# view states (*_state.h) or the top-level app files (app/*.h), which may include any subsystem.
# Nothing goes up a folder with ../ and the application never includes the host. "..." and <...>
# count alike.
set -euo pipefail
listing=0
if [ "${1:-}" = --edges ]; then
    listing=1
    shift
fi
cd "${1:-$(dirname "$0")/..}"
table=scripts/include-edges.txt
if [ "$listing" -eq 0 ] && [ ! -f "$table" ]; then
    echo "$table is missing: make it with $0 --edges > $table" >&2
    exit 2
fi
[ -f "$table" ] || table=/dev/null
mapfile -d '' sources < <(find app -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

awk -v table="$table" -v listing="$listing" '
function room(path, rest) { # first folder under app/, "" for a top-level app file
    rest = substr(path, 5)
    return index(rest, "/") ? substr(rest, 1, index(rest, "/") - 1) : ""
}
function fail(why) {
    if (listing) return
    printf "%s:%d: %s\n    %s\n", FILENAME, FNR, why, $0
    failed = 1
}
BEGIN {
    shared["async"]; shared["platform"]; shared["l10n"]; shared["models"]; shared["stores"]
    shared["media"]
}
FILENAME == table { if (NF && $1 !~ /^#/) allowed[$1]; next }
!/^[ \t]*#[ \t]*include[ \t]*[<"]/ { next }
{
    target = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
    sub(/[>"].*/, "", target)
    from = room(FILENAME)
    if (target ~ /(^|\/)\.\.\//) { fail("includes go by their path from the tree root, never ../"); next }
    if (target ~ /^host\//) { fail("the application never includes the host"); next }
    if (target !~ /^app\//) next
    to = room(target)
    if (to == from) next
    if (to == "") { fail("only the top-level app files include app/*.h"); next }
    if (from == "") next
    if (from in shared) {
        if (!(to in shared))
            fail("app/" from " may include only app/{async,platform,l10n,models,stores,media}")
        next
    }
    if (to in shared) next
    edge = from ">" to
    if (listing) { edges[edge]; next }
    if (target ~ /_state\.h$/) fail("app/" from " includes another subsystem'"'"'s view state")
    else if (from == "look") fail("app/look may include only the shared folders and itself")
    else if (from == "shell" && to != "look")
        fail("app/shell may include only the shared folders, look and itself")
    else if (!(edge in allowed)) {
        if ((to ">" from) in allowed) fail("new edge " edge " makes a two-way pair with " to ">" from)
        else fail("new edge " edge ": not in " table)
    }
}
END {
    if (listing) {
        print "# Includes allowed between subsystems, one from>to a line. After moving files:"
        print "#   bash scripts/check-includes.sh --edges > scripts/include-edges.txt"
        fflush()
        for (edge in edges) print edge | "sort"
        close("sort")
        exit 0
    }
    if (failed) exit 1
    print "includes: all run downward"
}' "$table" "${sources[@]}"
