#!/usr/bin/env bash
# The CPU of one width step of a 3840x2100 window on a real X server (Xvfb
# with openbox), where Qt flushes to a shared-memory backing store and paints
# with its thread pool, as on a desktop: the whole process and its main
# thread, read from /proc/PID/task/*/schedstat (nanoseconds) around STEPS
# xdotool windowsize steps that swap the width between 3840 and 3839. The
# default format over 4 MiB of random bytes. The idle line is the same time
# without steps (the path field's blinking cursor), for comparison.
# Usage: bench/x11-resize-step.sh [path/to/tessary] [steps]
set -euo pipefail
cd "$(dirname "$0")/.."
viewer=$(realpath "${1:-build-bench/src/tessary}")
steps=${2:-40}
if [ ! -x "$viewer" ]; then
  echo "x11-resize-step: $viewer is missing; build it first (make bench)" >&2
  exit 1
fi
file=$(mktemp "${TMPDIR:-/tmp}/tessary-resize-XXXXXX")
trap 'rm -f "$file"' EXIT
head -c $((4 << 20)) /dev/urandom > "$file"

# shellcheck disable=SC2016 # expanded by the inner shell
xvfb-run -a -s "-screen 0 3840x2160x24" bash -c '
  set -euo pipefail
  viewer=$1 file=$2 steps=$3
  openbox > /dev/null 2>&1 &
  sleep 1
  "$viewer" "$file" > /dev/null 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  window=$(xdotool search --sync --onlyvisible --pid "$pid" | tail -1)
  xdotool windowsize "$window" 3840 2100
  sleep 3
  # Nanoseconds on the CPU: all threads, then the main thread.
  cpu() {
    local all=0 ns rest
    for task in /proc/"$pid"/task/*/schedstat; do
      read -r ns rest < "$task"
      all=$((all + ns))
    done
    read -r ns rest < /proc/"$pid"/task/"$pid"/schedstat
    echo "$all $ns"
  }
  pause=0.25
  read -r idle0 idleMain0 < <(cpu)
  for ((i = 1; i <= steps; i++)); do sleep "$pause"; done
  read -r idle1 idleMain1 < <(cpu)
  read -r all0 main0 < <(cpu)
  for ((i = 1; i <= steps; i++)); do
    xdotool windowsize "$window" $((3840 - i % 2)) 2100
    sleep "$pause"
  done
  read -r all1 main1 < <(cpu)
  awk -v s="$steps" -v a=$((all1 - all0)) -v m=$((main1 - main0)) -v ia=$((idle1 - idle0)) \
      -v im=$((idleMain1 - idleMain0)) -v threads="$(ls /proc/"$pid"/task | wc -l)" '\''BEGIN {
    printf "resize step of 3840x2100, %d steps, %d threads: process %.2f ms, main thread %.2f ms\n", s, threads, a / s / 1e6, m / s / 1e6
    printf "idle for as long, per step:               process %.2f ms, main thread %.2f ms\n", ia / s / 1e6, im / s / 1e6
  }'\''
' x11-resize-step "$viewer" "$file" "$steps"
