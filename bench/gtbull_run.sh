#!/bin/sh
# Times a whole gtbull run on the largest roster it accepts (16,382 entries) against cat reading
# the same file, and reports gtbull's peak memory. Goals: within 2x of cat, under 16 MiB.
# Usage: bench/gtbull_run.sh [GTBULL]   (default: the Release build, built if missing)
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
gtbull=${1:-$repo/build/release/bin/gtbull}
case $gtbull in
  /*) ;;
  *) gtbull=$(pwd)/$gtbull ;;
esac
if [ ! -x "$gtbull" ]; then
  cmake --preset release -S "$repo" >/dev/null
  cmake --build "$repo/build/release" --target gtbull >/dev/null
fi

entries=16382
work=$(mktemp -d /tmp/gtbench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\nbulletin.ans\r\nbulletin.txt\r\n' > bench.cfg
# Names from first names and surnames, notes, scores with a sign position and a trailing blank,
# many of them tied, CR LF line ends: the game's own form.
awk -v entries="$entries" 'BEGIN {
  split("Ann Bob Carla Dmitri Eve Farah Gus Hana Ivan Jo Kenji Lucia Mo Nadia Olu Priya", first, " ")
  split("Okafor Lindqvist Watanabe Moreau Kaya Fernandez Solberg Natarajan Renn O'"'"'Brien", last, " ")
  srand(1)
  printf " %d \r\n", entries
  for (k = 1; k <= entries; k++) {
    printf "%s %s %d\r\n", first[1 + k % 16], last[1 + int(k / 16) % 10], k
    printf "lvl %d\r\n", 1 + k % 9
    score = int(rand() * 20000) - 500
    if (score < 0) printf "%d \r\n", score; else printf " %d \r\n", score
  }
}' > player.dat
echo "roster: $entries entries, $(wc -c < player.dat) bytes; gtbull: $gtbull"

"$gtbull" bench.cfg
[ -s bulletin.txt ] || { echo "gtbull wrote no bulletin" >&2; exit 1; }

if command -v hyperfine >/dev/null 2>&1; then
  hyperfine --warmup 5 --min-runs 100 -N "$gtbull bench.cfg" "cat player.dat"
else
  runs=200
  for command in "$gtbull bench.cfg" "cat player.dat"; do
    echo "$command, $runs runs:"
    time -p sh -c "i=0; while [ \$i -lt $runs ]; do $command >/dev/null; i=\$((i + 1)); done"
  done
fi

if [ -x /usr/bin/time ]; then
  /usr/bin/time -v "$gtbull" bench.cfg 2>&1 | sed -n 's/^\s*Maximum resident set size (kbytes): /peak memory (KiB): /p'
else
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True)
print("peak memory (KiB):", resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$gtbull" bench.cfg
fi
