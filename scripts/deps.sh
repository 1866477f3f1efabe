#!/usr/bin/env bash
# Installs the Debian packages that Lorvo needs and that are missing.
#   deps.sh build   what building and running the editor needs
#   deps.sh test    that, plus what the test suites drive (X server, tools)
set -eu
build_pkgs=(g++ cmake ninja-build pkg-config libmotif-dev libxt-dev libx11-dev libxext-dev
            libxi-dev libtirpc-dev libasound2-dev xfonts-base xfonts-75dpi xfonts-100dpi
            cups-client cups-bsd)
test_pkgs=(lld libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils x11-apps xdotool xclip mwm
           hfsutils ghostscript imagemagick procps tzdata libxtst-dev libxfixes-dev x11-xserver-utils
           python3 cups-daemon cups-client cups-bsd)
want=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then
    want+=("${test_pkgs[@]}")
fi
missing=()
for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    # A Debian installed with a root password has no sudo: say what to run
    # as root instead of failing on a missing command.
    if ! command -v sudo >/dev/null 2>&1; then
        echo "deps.sh: installing needs root, and sudo is not installed. As root (su -), run:" >&2
        echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
        echo "then run this command again." >&2
        exit 1
    fi
    sudo=sudo
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
