#!/bin/sh
# Builds the sample plug-ins out of the editor's tree, as README.md says, and
# runs each in the editor with no window, in private folders that vanish
# afterwards (nothing of yours is read or written). Exits 0 when every
# sample did what it should.
# usage: sdk/check_samples.sh PATH/TO/quirinova24
set -eu
if [ $# -ne 1 ]; then
  echo "usage: $0 PATH/TO/quirinova24" >&2
  exit 64
fi
program=$1
sdk=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qpi-check.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

cmake -S "$sdk" -B "$work/build" >/dev/null
cmake --build "$work/build" >/dev/null

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$work/runtime"
# Scanners are looked up at start: only SANE's virtual test scanner is asked.
mkdir "$work/sane"
echo test > "$work/sane/dll.conf"
export SANE_CONFIG_DIR="$work/sane"
plugins="$XDG_DATA_HOME/Quirinova_24/plugins"
mkdir -p -m 0755 "$plugins"
install -m 0644 "$work/build/invert.QPI" "$work/build/frame_border.QPI" "$work/build/new_picture.QPI" "$plugins/"

status=0
"$program" --headless - >"$work/out" <<'SCRIPT' || status=$?
plugins
new 80 40 0
plugin qpi 1
pixel 0 0
command 11
pixel 0 0
plugin qpi 0
pixel 0 0
pixel 1 1
plugin qpi 2
pixel 0 0
pixel 319 239
describe qpi 1
SCRIPT

cat >"$work/expected" <<'EXPECTED'
qpi 0: Frame border (frame_border.QPI)
qpi 1: Invert colours (invert.QPI)
qpi 2: New colour ramp 320 x 240 (new_picture.QPI)
extensions:
0 0 0
255 255 255
0 0 0
255 255 255
0 255 128
255 0 128
description: Turns the current picture into its negative.
description: Undo brings the picture back.
site: https://example.org/quirinova24/plugins
EXPECTED
if [ "$status" -ne 0 ]; then
  echo "the editor ended with status $status" >&2
  exit 1
fi
if diff -u "$work/expected" "$work/out"; then
  echo "the sample plug-ins work"
else
  echo "the sample plug-ins did not give what they should (above: - expected, + given)" >&2
  exit 1
fi
