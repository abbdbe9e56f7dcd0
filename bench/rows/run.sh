#!/bin/sh
# Prints the window's figures: the program's first frame (in a process of its own), then
# the rows window's memory, theme switch and scrolling.
# Usage: bench/rows/run.sh [build folder]   (build the target bench_rows_window first)
set -eu
build=${1:-build}
xvfb-run -a -s '-screen 0 1280x800x24' "$build/bench/bench_rows_window" launch
exec xvfb-run -a -s '-screen 0 1280x800x24' "$build/bench/bench_rows_window"
