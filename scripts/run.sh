#!/bin/sh
# Starts the viewer from a build directory; refuses cleanly without a display.
set -e
build_dir=${1:-build-release}
shift || true
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] && [ -z "$QT_QPA_PLATFORM" ]; then
  echo "tessary needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  exit 1
fi
exec "$build_dir/src/tessary" "$@"
