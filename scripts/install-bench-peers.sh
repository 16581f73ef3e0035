#!/usr/bin/env bash
# Installs the programs the benchmarks compare Vexalune against (never run by CI): the mpv
# command for bench/player_latency and bench/launch_to_picture, the Haruna, Celluloid and VLC
# players for bench/launch_to_picture (with xdotool, which pauses them by a Space key for the memory
# reading), ffmpegthumbnailer for bench/shell_jobs_bench and nginx for
# bench/media_server_bench. nginx's package starts a web server on every interface; the bench
# starts its own on loopback, so the package's service is stopped and disabled.
set -euo pipefail
packages=(mpv haruna celluloid vlc xdotool ffmpegthumbnailer nginx)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
had_nginx=0
if dpkg-query -W -f='${Status}' nginx 2>/dev/null | grep -q 'install ok installed'; then
    had_nginx=1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"

if [ "$had_nginx" -eq 0 ]; then
    if [ -d /run/systemd/system ]; then
        "${sudo_cmd[@]}" systemctl disable --now nginx.service >/dev/null 2>&1 || true
    else
        # Without systemd the package starts it through its init script.
        "${sudo_cmd[@]}" service nginx stop >/dev/null 2>&1 || true
        "${sudo_cmd[@]}" update-rc.d nginx disable >/dev/null 2>&1 || true
    fi
fi
