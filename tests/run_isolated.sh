#!/bin/sh
# Runs one test program in its own environment: offscreen Qt and private
# runtime, configuration and data folders that vanish afterwards.
dir=$(mktemp -d "${TMPDIR:-/tmp}/q24test.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT INT TERM
mkdir -m 0700 "$dir/runtime" && mkdir "$dir/config" "$dir/data" "$dir/home" || exit 1
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$dir/runtime"
export XDG_CONFIG_HOME="$dir/config"
export XDG_DATA_HOME="$dir/data"
export HOME="$dir/home"
export Q24_TEST_TMP="$dir"
# SANE loads its test backend only, so no test ever looks for scanners on the
# machine or the network: two virtual scanners giving 31 x 39 colour pictures.
mkdir "$dir/sane" || exit 1
echo test > "$dir/sane/dll.conf"
printf '%s\n' 'number_of_devices 2' 'mode "Color"' 'resolution 10.0' \
  'test-picture "Color pattern"' > "$dir/sane/test.conf"
export SANE_CONFIG_DIR="$dir/sane"
"$@"
