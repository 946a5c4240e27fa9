#!/bin/sh
# Sets up a fresh Debian machine, builds everything and starts the converter:
# its window when a display is present, otherwise a batch conversion of the
# bundled example file whose result is shown.
set -eu
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/tarnwick
fi
work=$(mktemp -d)
cp examples/capture-histories.txt "$work/"
cd "$work"
echo "No display: converting examples/capture-histories.txt in batch mode (live codes A, recovery codes 1)."
"$OLDPWD/build/bin/tarnwick" --convert capture-histories.txt --live A --recovery 1
echo "--- $work/tarnwick.out"
cat tarnwick.out
