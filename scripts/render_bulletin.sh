#!/bin/sh
# Regenerates docs/bulletin.png and docs/fame.png, the README's pictures of the example ANSI
# bulletin and of its hall of fame: builds gtbull (release build), writes the bulletins of the
# example game in a scratch directory, with the hall of fame of a history of its past periods
# (the history.csv that maint --archive would have kept), and renders both ANSI bulletins with
# ansilove (Debian package ansilove), as 80-column DOS screens.
# Usage: scripts/render_bulletin.sh [OUTPUT.png [FAME.png]]
set -eu
cd "$(dirname "$0")/.."
repo=$PWD
output=${1:-docs/bulletin.png}
fame=${2:-docs/fame.png}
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
# The example game's last eleven weeks, closed on Mondays at 04:00, as maint --archive writes them.
printf '%s\r\n' 'closed,leader,score,players' \
  '2026-09-14T04:00:00+02:00,Ingrid Solberg,8410,10' \
  '2026-09-21T04:00:00+02:00,Kenji Watanabe,5275,8' \
  '2026-09-28T04:00:00+02:00,ada,6990,11' \
  '2026-10-05T04:00:00+02:00,Tobias Renn,4120.5,9' \
  '2026-10-12T04:00:00+02:00,"Marguerite Okonkwo-Lindqvist",7005,12' \
  '2026-10-19T04:00:00+02:00,Zeynep Kaya,3980,7' \
  '2026-10-26T04:00:00+01:00,Lucía Fernández,6655,12' \
  '2026-11-02T04:00:00+01:00,ada,7120,13' \
  '2026-11-09T04:00:00+01:00,Priya Natarajan,5510,10' \
  '2026-11-16T04:00:00+01:00,Kenji Watanabe,6100,11' \
  '2026-11-23T04:00:00+01:00,ada,7735,12' >"$scratch/history.csv"
(cd "$scratch" && "$build/bin/gtbull" --history history.csv --fame fame.ans gtbull.cfg </dev/null)

mkdir -p "$(dirname "$output")" "$(dirname "$fame")"
ansilove -q -f 80x25 -c 80 -o "$output" "$scratch/bulletin.ans"
echo "wrote $output"
ansilove -q -f 80x25 -c 80 -o "$fame" "$scratch/fame.ans"
echo "wrote $fame"
