#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking, fuzzing,
# checking the code (clang-format, clang-tidy), looking at the GUI and
# packaging need (help2man makes the man pages; dpkg-shlibdeps, in dpkg-dev,
# and file find the package's dependencies; python3, ImageMagick and
# binutils' readelf make the example samples and read them independently;
# pngcheck reads the PNG sample's chunks, AtomicParsley the MP4 sample's
# boxes, Pillow the icon's directory and pictures and the GIF's header and
# colour table; openbox manages the window that bench/x11-resize-step.sh resizes;
# pybind11 and numpy build the Python module, pytest runs its tests).
# Does nothing (quietly) when all are present.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtomlplusplus-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth xdotool openbox imagemagick fonts-dejavu-core
  help2man desktop-file-utils dpkg-dev file
  python3 binutils pngcheck atomicparsley python3-pil
  python3-pybind11 pybind11-dev python3-numpy python3-pytest
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
