#!/bin/sh
# Installs what building and testing need, from Debian's packages.
# Safe to run again: apt-get skips what is already there.
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config ccache clang libclang-rt-dev
  qt6-base-dev qt6-qpa-plugins libgtest-dev libgmock-dev libffi-dev
  libsndfile1-dev libasound2-dev xvfb xauth xdotool trayer python3 dbus-daemon
  dpkg-dev groff-base desktop-file-utils librsvg2-bin"
missing=""
for p in $PACKAGES; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
