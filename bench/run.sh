#!/bin/sh
# Builds the release tree, installs the peers (Python 3, Lua 5.4, Gambas 3's
# script runner) and GNU time, and runs the workloads side by side.
#   bench/run.sh [--runs N] [--only NAME,...] [--check]
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
missing=""
for p in python3 lua5.4 gambas3-scripter time; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
scripts/build.sh build
exec /usr/bin/python3 bench/run.py --build build "$@"
