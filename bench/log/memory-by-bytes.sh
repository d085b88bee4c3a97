#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory (VmHWM) of `kostolux-rechner summe` and of the log viewer (bench_viewer_memory,
# offscreen) on files whose lines cost the most per byte, bare line feeds, and on a log of
# entries; prints one Markdown table row per run.
#
#   bench/log/memory-by-bytes.sh [build folder]
set -eu

BUILD=${1:-build}
RECHNER=$BUILD/app/rechner/kostolux-rechner
VIEWER=$BUILD/bench/log/bench_viewer_memory
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

head -c 20000000 /dev/zero | tr '\0' '\n' >"$DIR/LF20.LOG"
head -c 200000000 /dev/zero | tr '\0' '\n' >"$DIR/LF200.LOG"
awk 'BEGIN {
    printf "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n"
    for (i = 0; i < 1000000; i++)
        printf "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M %3d %6s Provider\r\n", 2, "0,24"
}' >"$DIR/ENTRIES.LOG"

peak() { # command... -> peak RSS in KiB
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}
row() { # program file kib
    bytes=$(stat -c %s "$2")
    awk -v p="$1" -v f="$(basename "$2")" -v b="$bytes" -v k="$3" \
        'BEGIN { printf "| %s | %s | %.1f MB | %.1f MB | %.2f |\n", p, f, b / 1e6, k * 1024 / 1e6, k * 1024 / b }'
}

echo "| program | file | file size | peak RSS | peak / file size |"
echo "|---|---|---|---|---|"
for f in LF20 LF200 ENTRIES; do
    row "kostolux-rechner summe" "$DIR/$f.LOG" "$(peak "$RECHNER" summe "$DIR/$f.LOG")"
done
for f in LF20 ENTRIES; do
    kib=$(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$DIR "$VIEWER" "$DIR/$f.LOG" 2>/dev/null | awk '{ print $3 }')
    row "log viewer (offscreen)" "$DIR/$f.LOG" "$kib"
done
