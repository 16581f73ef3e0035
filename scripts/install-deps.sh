#!/usr/bin/env bash
# Installs the Debian packages Vexalune needs to build and run; with --tests also those that
# only the tests need.
# Idempotent and non-interactive: it only calls apt-get when something is missing.
set -euo pipefail

# What the player needs to build and run (scripts/run.sh installs only these).
program_packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config git
    # Qt 6 and its QML modules
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-shadertools-dev qt6-5compat-dev libqt6opengl6-dev qt6-svg-dev libgl-dev
    qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick
    qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtcore
    qml6-module-qt5compat-graphicaleffects qml6-module-qtquick-shapes
    qml6-module-qtqml-models
    # Qt's own file and folder dialogs (used where the desktop offers no native one) list folders
    # with it
    qml6-module-qt-labs-folderlistmodel
    # the Material icons the views draw (by ligature name)
    fonts-material-design-icons-iconfont
    # libraries
    qcoro-qt6-dev libmpv-dev nlohmann-json3-dev libsqlite3-dev libxcb1-dev
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev
    qtkeychain-qt6-dev libcpp-httplib-dev
    # fontconfig's rules for this process (web font copies of desktop faces left out)
    libfontconfig-dev
    # the keychain's Secret Service backend, which it loads at run time
    libsecret-1-0
    # the system volume of the player's gestures (PulseAudio's client, also PipeWire's)
    libpulse-dev
    # OpenGL drivers and the session bus
    libgl1-mesa-dri libegl1 libglx-mesa0 dbus
)

# What only the tests, the fuzz targets and the benchmarks' build need besides (scripts/test.sh
# passes --tests). ffmpeg makes the fixture media; locales gives localedef.
test_packages=(
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth ffmpeg locales
    # the real UPnP peers of tests/peers (run in a private network namespace made with iproute2);
    # gmediarender plays through GStreamer's playbin (base) and HTTP source (good)
    minidlna gmediarender gstreamer1.0-plugins-base gstreamer1.0-plugins-good iproute2
    # the Cast tests: avahi answers mDNS in the test network; protoc decodes our frames; openssl
    # makes our Cast receiver's certificate
    avahi-daemon protobuf-compiler openssl
    # the local media server's tests fetch from it with curl
    curl
    # a real browser uploads through the Wi-Fi upload page: headless Chromium driven by Selenium
    chromium chromium-driver python3-selenium
    # a WebDAV server (Apache mod_dav) and a Secret Service (gnome-keyring, on the tests' private
    # bus), both started by the tests themselves
    apache2-bin gnome-keyring
    # a private sound server with a null output for the system-volume and music sound tests,
    # and parec to record its monitor
    pulseaudio pulseaudio-utils
    # GLib's reader of the trash (gio trash --list, through gvfs on the tests' private bus)
    libglib2.0-bin gvfs
    # the second reader and writer of the ID3 tests (tests/support/id3_oracle.py)
    python3-mutagen
    # a real client of the desktop media controls (MPRIS) on the tests' private bus
    playerctl
    # the cloud back end's authentication emulator runs on Node (firebase-tools below); npm comes
    # with some builds of nodejs and as a package of its own with Debian's (see below)
    nodejs
    # the scripts of the subtitle search's language names (Myanmar, Thai, CJK, Devanagari) in the
    # views the screenshots show
    fonts-noto-core fonts-noto-cjk
)

# Test peers whose packages start a system service of the same name; the tests start their own.
test_services=(minidlna gmediarender avahi-daemon)

missing=()
packages=("${program_packages[@]}")
if [ "${1:-}" = "--tests" ]; then
    packages+=("${test_packages[@]}")
fi

for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The cloud back end's authentication emulator (npm firebase-tools, pinned), for the account
# tests only; they start it themselves on 127.0.0.1 and it needs no network then. Its packages'
# install scripts are not run: the authentication emulator needs none of them.
firebase_tools_version=15.38.1
firebase_tools_dir=/usr/local/lib/vexalune-test-tools
install_firebase_tools() {
    if [ "$("$firebase_tools_dir/node_modules/.bin/firebase" --version 2>/dev/null)" = "$firebase_tools_version" ]; then
        return
    fi
    # Debian's nodejs has npm apart; the NodeSource build carries it and conflicts with the package.
    if ! command -v npm >/dev/null 2>&1; then
        "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
    fi
    echo "Installing firebase-tools $firebase_tools_version into $firebase_tools_dir"
    "${sudo_cmd[@]}" mkdir -p "$firebase_tools_dir"
    "${sudo_cmd[@]}" npm install --prefix "$firebase_tools_dir" --no-audit --no-fund --omit=dev \
        --ignore-scripts "firebase-tools@$firebase_tools_version"
}

# Where systemd runs, a peer's package just installed has enabled and started its service: a
# machine that only runs the tests gets no LAN server. Services installed before are left alone.
if [ -d /run/systemd/system ]; then
    for service in "${test_services[@]}"; do
        if [[ " ${missing[*]} " == *" $service "* ]]; then
            "${sudo_cmd[@]}" systemctl disable --now "$service.service" >/dev/null 2>&1 || true
            # avahi also listens through a socket unit that would start it again
            "${sudo_cmd[@]}" systemctl disable --now "$service.socket" >/dev/null 2>&1 || true
        fi
    done
fi

if [ "${1:-}" = "--tests" ]; then
    install_firebase_tools
fi
