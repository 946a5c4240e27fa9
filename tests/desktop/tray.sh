#!/bin/sh
# The tray icon on a desktop with a notification area: a private X server
# (Xvfb) with a panel that holds tray icons (trayer); the mouse is moved and
# clicked with xdotool. Skipped (77) when one of them is missing.
#   tray.sh WORK TARNC STUB PROGRAM.bas ICON.png
set -eu
work=$1 tarnc=$2 stub=$3 src=$4 icon=$5
for tool in Xvfb trayer xdotool; do
  command -v $tool > /dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$tarnc" "$src" --stub "$stub" -o prog
# Everything ends by itself after a minute, also when a timeout kills this script.
timeout 60 Xvfb -displayfd 1 -screen 0 640x200x24 -nolisten tcp > display.txt 2> xvfb.err &
xvfb=$!
trayer="" prog=""
trap 'kill $prog $trayer $xvfb 2>/dev/null || true' EXIT
i=0
while [ ! -s display.txt ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s display.txt ] || { echo "Xvfb did not start"; cat xvfb.err; exit 1; }
DISPLAY=:$(head -n 1 display.txt)
export DISPLAY
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
timeout 60 trayer --edge top --align right --widthtype pixel --width 120 --height 32 --transparent false > trayer.log 2>&1 &
trayer=$!
sleep 1
timeout 60 ./prog "$icon" > actual.out 2> actual.err &
prog=$!

# Waits until the program's output has the line.
wait_for() {
  i=0
  while ! grep -qF "$1" actual.out && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  grep -qF "$1" actual.out || { echo "no \"$1\" from the program:"; cat actual.out actual.err; exit 1; }
}
wait_for "add: 1"
sleep 0.5
# The panel's right end: the one icon sits in its last 32 pixels.
xdotool mousemove 624 16 click 1
wait_for "modify: 1"
xdotool click 3
wait_for "delete: 1"
wait $prog || { echo "the program failed:"; cat actual.err; exit 1; }
prog=""
printf 'add: 1\nmessage: id 5 mouse 00000201\nmessage: id 5 mouse 00000202\nmodify: 1\nmessage: id 5 mouse 00000204\nmessage: id 5 mouse 00000205\ndelete: 1\n' > expected.out
diff -u expected.out actual.out
