#!/bin/sh
# Builds the release tree and runs the converter benchmark against it.
#   bench/tarnwick/run.sh [--records N] [--runs N]
set -eu
cd "$(dirname "$0")/../.."
scripts/deps.sh
[ -x /usr/bin/python3 ] || { SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo;
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq python3; }
scripts/build.sh build
exec /usr/bin/python3 bench/tarnwick/run.py --build build "$@"
