#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `kostolux-rechner summe` against awk summing the same three columns (duration, units,
# amount) of a generated log of 1,000,000 entries, and checks that both get the same totals.
#
#   bench/log/summe-vs-awk.sh [path/to/kostolux-rechner]      (ENTRIES=... for another size)
set -eu

RECHNER=${1:-build/app/rechner/kostolux-rechner}
ENTRIES=${ENTRIES:-1000000}
RUNS=${RUNS:-5}
AWK=${AWK:-awk}

if [ ! -x "$RECHNER" ]; then
    echo "kostolux-rechner not found at $RECHNER (build first or pass its path)" >&2
    exit 1
fi

DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
LOG=$DIR/BENCH.LOG

# Entries in the writer's fixed columns, in date order, some without a name.
"$AWK" -v n="$ENTRIES" 'BEGIN {
    printf "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n"
    split("Mo Di Mi Do Fr Sa So", wd, " ")
    split("Provider T-Online Uni", name, " ")
    for (i = 0; i < n; i++) {
        day = int(i / 40)
        sec = 30 + (i * 7919) % 5400
        units = 1 + int(sec / 90)
        cents = units * 12
        line = sprintf("%s. %02d.%02d.%04d %02d:%02d:%02d %02d:%02d:%02d %02d:%02d:%02d C M %3d %3d,%02d",
                       wd[day % 7 + 1], 1 + day % 28, 1 + int(day / 28) % 12, 1999 + int(day / 336),
                       i % 24, i % 60, i % 59, (i + 1) % 24, i % 60, i % 59,
                       int(sec / 3600), int(sec / 60) % 60, sec % 60, units,
                       int(cents / 100), cents % 100)
        if (i % 4 != 0)
            line = line " " name[i % 4]
        printf "%s\r\n", line
    }
}' > "$LOG"

AWK_SUM='NR > 1 && length($0) >= 30 {
    split($5, t, ":"); s += t[1] * 3600 + t[2] * 60 + t[3]
    u += $8
    split($9, m, ","); c += m[1] * 100 + m[2]
}
END {
    printf "Dauer: %02.0f:%02d:%02d\nGE: %.0f\nDM: %.0f,%02d\n",
           int(s / 3600), int(s / 60) % 60, s % 60, u, int(c / 100), c % 100
}'

now_ns() { date +%s%N; }

# Best of RUNS wall-clock times in milliseconds; the output of the last run in $DIR/$1.out.
best_ms() {
    tag=$1
    shift
    best=
    run=0
    while [ "$run" -lt "$RUNS" ]; do
        start=$(now_ns)
        "$@" > "$DIR/$tag.out"
        end=$(now_ns)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then
            best=$ms
        fi
        run=$((run + 1))
    done
    echo "$best"
}

cat "$LOG" > /dev/null # into the page cache for both
SIZE=$(wc -c < "$LOG")
SUMME_MS=$(best_ms summe "$RECHNER" summe "$LOG")
AWK_MS=$(best_ms awk "$AWK" "$AWK_SUM" "$LOG")

echo "log: $ENTRIES entries, $SIZE bytes; best of $RUNS runs"
echo "kostolux-rechner summe: $SUMME_MS ms"
echo "$AWK ($(readlink -f "$(command -v "$AWK")")): $AWK_MS ms"
awk -v a="$SUMME_MS" -v b="$AWK_MS" 'BEGIN { if (b > 0) printf "summe / awk: %.2f\n", a / b }'

grep -E '^(Dauer|GE|DM):' "$DIR/summe.out" > "$DIR/summe.totals"
if ! cmp -s "$DIR/summe.totals" "$DIR/awk.out"; then
    echo "totals differ:" >&2
    diff "$DIR/summe.totals" "$DIR/awk.out" >&2 || true
    exit 1
fi
echo "totals agree: $(tr '\n' ' ' < "$DIR/summe.totals")"
