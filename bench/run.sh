#!/bin/sh
# Builds the release tree, installs the peers (Python 3, Lua 5.4) and runs
# the workloads side by side.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
for p in python3 lua5.4 time; do
  dpkg -s "$p" >/dev/null 2>&1 || command -v "$p" >/dev/null 2>&1 || { SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo;
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$p"; }
done
scripts/build.sh build
exec python3 bench/run.py --build build "$@"
