#!/bin/sh
# Takes a screenshot of the viewer under a virtual X server:
#   scripts/screenshot.sh [build-dir] [output.png]
# It loads a small sample of its own making, so the picture shows data.
set -e
build_dir=${1:-build-release}
out=${2:-docs/screenshot.png}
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
  import -window root -crop 660x470+0+0 \"$out\"
  kill \$pid
"
echo "wrote $out"
