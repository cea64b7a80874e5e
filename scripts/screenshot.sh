#!/bin/sh
# Takes screenshots of the viewer under a virtual X server:
#   scripts/screenshot.sh [build-dir] [output.png]
# It loads a small sample of its own making, hovers over a value for the
# inspector (output.png), then opens the View menu (menus.png beside it).
set -e
build_dir=${1:-build-release}
out=${2:-docs/screenshot.png}
menus="$(dirname "$out")/menus.png"
sample=$(mktemp /tmp/tessary-sample-XXXXXX)
trap 'rm -f "$sample"' EXIT
# A little-endian 32-bit count followed by 300 bytes counting upwards.
printf '\054\001\000\000' > "$sample"
i=0
while [ $i -lt 300 ]; do printf "\\$(printf '%03o' $((i % 256)))" >> "$sample"; i=$((i + 1)); done
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1024x768x24" sh -c "
  \"$build_dir/src/tessary\" \"$sample\" &
  pid=\$!
  sleep 3
  xdotool mousemove 97 142 click 1; sleep 0.5; xdotool mousemove 99 143; sleep 2.5
  import -window root -crop 632x466+0+0 \"$out\"
  xdotool mousemove 58 8 click 1; sleep 1
  import -window root -crop 632x466+0+0 \"$menus\"
  kill \$pid
"
echo "wrote $out and $menus"
