#!/bin/sh
# Prints the rows window's figures: first frame, memory, theme switch, scrolling.
# Usage: bench/rows/run.sh [build folder]   (build the target bench_rows_window first)
set -eu
build=${1:-build}
exec xvfb-run -a -s '-screen 0 1280x800x24' "$build/bench/bench_rows_window"
