#!/usr/bin/env bash
# Saves docs/plot.png: a plot window over a Double sine wave, under Xvfb.
# Usage: scripts/plot-screenshot.sh BUILD_DIR [OUTPUT]
set -euo pipefail
build=${1:?build directory}
output=${2:-docs/plot.png}
cmake --build "$build" -j "${JOBS:-2}" --target tessary_plot_screenshot
xvfb-run -a -s "-screen 0 1280x900x24" "$build/tests/tessary_plot_screenshot" "$output"
