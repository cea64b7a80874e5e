#!/bin/sh
# Takes screenshots of the viewer under a virtual X server with openbox:
#   scripts/screenshot.sh [build-dir] [output.png]
# It opens the PNG example with its format, shows the offsets and labels
# and the structure tree, puts the cursor on a value (output.png), then
# opens the View menu (menus.png beside it). Remembered settings of the
# user's are neither read nor changed: a config folder of its own is used.
set -e
build_dir=${1:-build-release}
out=${2:-docs/screenshot.png}
menus="$(dirname "$out")/menus.png"
config=$(mktemp -d /tmp/tessary-screenshot-XXXXXX)
trap 'rm -rf "$config"' EXIT
mkdir -p "$(dirname "$out")"
XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 1280x900x24" sh -c "
  openbox 2>/dev/null &
  sleep 1
  \"$build_dir/src/tessary\" --format examples/png-chunks.toml examples/png-chunks.png &
  pid=\$!
  sleep 3
  wid=\$(xdotool search --sync --onlyvisible --name Tessary | head -1)
  xdotool windowactivate --sync \$wid windowmove --sync \$wid 0 0
  sleep 1
  xdotool key ctrl+shift+l; sleep 1
  xdotool key ctrl+shift+t; sleep 1
  xdotool windowsize --sync \$wid 1240 660; sleep 1.5
  xdotool mousemove \${CURSOR_X:-684} \${CURSOR_Y:-312} click 1; sleep 1.5
  import -window root -crop 1240x660+0+0 \"$out\"
  xdotool mousemove \${VIEW_X:-97} 8 click 1; sleep 1
  import -window root -crop 1240x660+0+0 \"$menus\"
  kill \$pid
"
echo "wrote $out and $menus"
