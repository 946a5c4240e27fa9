#!/bin/sh
# Runs an automation program against the test service on a private session
# bus that this script starts and stops; never the machine's own bus.
#   run_automation.sh WORK TARNC STUB SERVICE PROGRAM.bas
set -eu
work=$1 tarnc=$2 stub=$3 service=$4 src=$5
base=${src%.bas}
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# Bus and service end by themselves after two minutes, also when this
# script is killed (a test timeout) before its trap can run.
timeout 120 dbus-daemon --session --nofork --print-address=1 > bus.address &
daemon=$!
service_pid=""
trap 'kill $daemon $service_pid 2>/dev/null || true' EXIT
i=0
while [ ! -s bus.address ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s bus.address ] || { echo "the private bus did not start"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p bus.address)
export DBUS_SESSION_BUS_ADDRESS
timeout 120 "$service" "$work/ready" &
service_pid=$!
i=0
while [ ! -e ready ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -e ready ] || { echo "the test service did not start"; exit 1; }
"$tarnc" "$src" --stub "$stub" -o prog
rc=0
./prog > actual.out 2> actual.err || rc=$?
diff -u "$base.out" actual.out
expected_rc=0
[ -e "$base.status" ] && expected_rc=$(cat "$base.status")
[ "$rc" -eq "$expected_rc" ] || { echo "exit status $rc, expected $expected_rc"; cat actual.err; exit 1; }
if [ -e "$base.err" ]; then
  while IFS= read -r line; do
    grep -qF "$line" actual.err || { echo "stderr lacks: $line"; cat actual.err; exit 1; }
  done < "$base.err"
fi
