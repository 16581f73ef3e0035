#!/usr/bin/env bash
# Installs the programs the benchmarks compare Vexalune against (never run by CI): the mpv
# command for bench/player_latency and ffmpegthumbnailer for bench/shell_jobs_bench.
set -euo pipefail
packages=(mpv ffmpegthumbnailer)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
