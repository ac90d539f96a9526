#!/bin/sh
# Regenerates docs/bulletin.png, the README's picture of the example ANSI bulletin: builds gtbull
# (release build), writes the bulletins of the example game in a scratch directory and renders
# the ANSI bulletin with ansilove (Debian package ansilove), as an 80-column DOS screen.
# Usage: scripts/render_bulletin.sh [OUTPUT.png]
set -eu
cd "$(dirname "$0")/.."
repo=$PWD
output=${1:-docs/bulletin.png}
# The release build, or another build directory of the same kind given in GT_BUILD_DIR.
build=${GT_BUILD_DIR:-$repo/build/release}

if ! command -v ansilove >/dev/null 2>&1; then
  echo "render_bulletin.sh: needs ansilove (apt-get install ansilove)" >&2
  exit 1
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target gtbull >/dev/null

scratch=$(mktemp -d /tmp/gtrender.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp examples/gtbull.cfg examples/player.dat "$scratch/"
(cd "$scratch" && "$build/bin/gtbull" gtbull.cfg </dev/null)

mkdir -p "$(dirname "$output")"
ansilove -q -f 80x25 -c 80 -o "$output" "$scratch/bulletin.ans"
echo "wrote $output"
