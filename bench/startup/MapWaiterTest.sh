#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# bench_map_waiter against windows whose drawing history is known (bench_paint_steps): the
# drawn time follows a slow first paint, leaves out a repaint after the window came to rest,
# and the map time does not wait for either. Bounds leave room for a loaded machine.
#
# Usage: MapWaiterTest.sh BENCH_MAP_WAITER BENCH_PAINT_STEPS
set -uo pipefail
waiter=$1
steps=$2
command -v Xvfb >/dev/null || { echo "FEHLER: Xvfb fehlt (Paket xvfb)" >&2; exit 1; }
work=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb
mkdir -p "$work/run" && chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run

failures=0
field() { sed -n "s/.*$1=\([-0-9.]*\).*/\1/p" <<<"$2"; }
# case: name, waiter options (commas for spaces), first paint ms, later repaint ms, least and
# most of draw - map in ms
# One measurement of a case; its complaint on standard output, nothing when it holds.
measure() {
    local name=$1 options=$2 first=$3 later=$4 least=$5 most=$6 trace=${7:-}
    local line map draw hwm
    # shellcheck disable=SC2086
    line=$("$waiter" $trace $options "Paint Steps" "$steps" "$first" "$later")
    map=$(field map_ms "$line")
    draw=$(field draw_ms "$line")
    hwm=$(field vmhwm_kb "$line")
    echo "$name: $line" >&2
    if [ -z "$map" ] || [ -z "$hwm" ] || [ "${hwm%.*}" -le 0 ]; then
        echo "$name: no map or peak memory in \"$line\""
    elif [ "$least" = none ]; then
        [ -z "$draw" ] || echo "$name: draw_ms with --map-only"
    elif ! awk -v m="$map" -v d="$draw" -v lo="$least" -v hi="$most" \
        'BEGIN { exit !(d != "" && d - m >= lo && d - m <= hi) }'; then
        echo "$name: draw - map = $draw - $map, wanted $least..$most ms"
    fi
}

while read -r name options first later least most; do
    options=${options//,/ }
    [ "$options" = - ] && options=
    complaint=$(measure "$name" "$options" "$first" "$later" "$least" "$most")
    # A measurement of a whole process meets the machine's moments; a case fails when it
    # fails twice, the second time with each damage traced for whoever reads the failure.
    if [ -n "$complaint" ]; then
        echo "noch einmal, mit --trace: $complaint" >&2
        complaint=$(measure "$name" "$options" "$first" "$later" "$least" "$most" --trace)
    fi
    if [ -n "$complaint" ]; then
        echo "FEHLER: $complaint" >&2
        failures=$((failures + 1))
    fi
done <<'CASES'
quick - 0 0 0 2000
slow-first-paint - 400 0 300 2000
repaint-after-rest - 0 600 0 450
repaint-before-rest --quiet-ms,700 0 300 200 2000
map-only --map-only 400 0 none none
CASES
echo "$failures failures"
[ "$failures" -eq 0 ]
