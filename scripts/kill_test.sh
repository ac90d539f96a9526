#!/usr/bin/env bash
# Kills maint and gtbull with SIGKILL at random moments of their runs, RUNS times each, in a
# game directory on a real file system, and checks after each kill that every file the program
# writes holds its old contents or its new ones, nothing in between, and that no temporary file
# is left once the next run has completed.
#
# Usage: scripts/kill_test.sh [RUNS] [SEED]
#   RUNS  kills of each program (default 2000)
#   SEED  seeds the moments of the kills (default: chosen and printed)
# Environment: GT_BUILD_DIR, the release build to use (default build/release, built if needed);
#   GT_KILL_DIR, where the game directory is made (default build/kill_test; use a disk, not a
#   tmpfs, to see the syncs at work).
# Prints one line per program: runs, runs that the kill stopped part-way, torn or missing files,
# temporary files that a kill left, and the runs with lasting leftovers (temporary files still
# there after the next completed run). Exits 1 when a file was torn or missing or a temporary
# file lasted.
set -euo pipefail
case ${1:-} in
  -h | --help)
    sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
    exit 0
    ;;
  '' | *[!0-9]*) [ -z "${1:-}" ] || { echo "kill_test.sh: RUNS must be a number" >&2; exit 2; } ;;
esac
cd "$(dirname "$0")/.."
repo=$PWD
runs=${1:-2000}
seed=${2:-$(( $(date +%s) % 32768 ))}
build=${GT_BUILD_DIR:-$repo/build/release}
scratch=${GT_KILL_DIR:-$repo/build/kill_test}
roster_entries=3000

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target maint gtbull >/dev/null

rm -rf "$scratch"
mkdir -p "$scratch/old" "$scratch/new" "$scratch/game"
trap 'rm -rf "$scratch"' EXIT

# The files before a run: a roster of 3,000 players in the game's own form, a high-score file
# with the game's entry, the configuration, and bulletins from an earlier period.
awk -v entries="$roster_entries" 'BEGIN {
  srand(7)
  printf " %d \r\n", entries
  for (k = 1; k <= entries; k++) {
    printf "Player %d\r\nlvl %d\r\n", k, 1 + k % 9
    score = int(rand() * 20000) - 500
    if (score < 0) printf "%d \r\n", score; else printf " %d \r\n", score
  }
}' > "$scratch/old/player.dat"
printf 'The Game\r\n 31337 \r\nLast leader\r\n 900 \r\n' > "$scratch/old/hiscore.dat"
printf 'Kill test\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\nbulletin.ans\r\nbulletin.txt\r\n' \
  > "$scratch/old/gtbull.cfg"
printf 'old ANSI bulletin\r\n' > "$scratch/old/bulletin.ans"
printf 'old plain bulletin\r\n' > "$scratch/old/bulletin.txt"

game=$scratch/game
restore() { cp "$scratch"/old/* "$game/"; }

# The files after a complete run of each program.
restore
(cd "$game" && "$build/bin/maint" </dev/null >/dev/null)
cp "$game/hiscore.dat" "$scratch/new/hiscore.dat"
cp "$game/player.dat" "$scratch/new/player.dat"
restore
(cd "$game" && "$build/bin/gtbull" gtbull.cfg </dev/null >/dev/null)
cp "$game/bulletin.ans" "$scratch/new/bulletin.ans"
cp "$game/bulletin.txt" "$scratch/new/bulletin.txt"

# The time in microseconds, in NOW: no command substitution, which would fork a shell.
now() {
  local t=$EPOCHREALTIME
  NOW=$(( 10#${t/[.,]/} ))
}

temporaries() { find "$game" -maxdepth 1 -name '.gt~*' | wc -l; }

# Whether `file` is its old or its new contents.
old_or_new() {
  cmp -s "$game/$1" "$scratch/old/$1" || cmp -s "$game/$1" "$scratch/new/$1"
}

# One program: RUNS kills at moments spread evenly over a whole run's duration.
kill_test() {
  local name=$1
  shift
  local -a files=("$@")
  local -a command=("$build/bin/$name")
  [ "$name" = gtbull ] && command+=(gtbull.cfg)

  # How long a complete run takes, from its start to its end as the shell sees them: the median
  # of 11 runs (a sync that waits for the journal now and then makes a mean too long).
  local start i
  local -a durations=()
  for i in {1..11}; do
    restore
    now
    start=$NOW
    (cd "$game" && exec "${command[@]}" </dev/null >/dev/null)
    now
    durations+=($(( NOW - start )))
  done
  local median
  median=$(printf '%s\n' "${durations[@]}" | sort -n | sed -n 6p)
  # Kills spread over the run and a little beyond, so that some runs complete.
  local span=$(( median * 5 / 4 + 1 ))

  local stopped=0 torn=0 left=0 lasting=0 before pid delay until status file
  for (( i = 0; i < runs; i++ )); do
    restore
    before=$(temporaries)
    delay=$(( (RANDOM << 15 | RANDOM) % span ))
    now
    start=$NOW
    (cd "$game" && exec "${command[@]}" </dev/null >/dev/null) &
    pid=$!
    until=$(( start + delay ))
    while now && (( NOW < until )); do :; done
    kill -KILL "$pid" 2>/dev/null || true
    status=0
    wait "$pid" 2>/dev/null || status=$?
    (( status == 137 )) && stopped=$(( stopped + 1 ))
    for file in "${files[@]}"; do
      if ! old_or_new "$file"; then
        torn=$(( torn + 1 ))
        echo "$name run $i (kill after ${delay} us): $file is neither old nor new" >&2
        cp "$game/$file" "$scratch/torn.$name.$i.$file" 2>/dev/null || true
      fi
    done
    left=$(( left + $(temporaries) - before ))
    # The next run completes, from the old files and beside whatever the kill left.
    restore
    (cd "$game" && "${command[@]}" </dev/null >/dev/null) || {
      echo "$name run $i: the run after the kill failed" >&2
      torn=$(( torn + 1 ))
    }
    # Left in place: what a run does not remove, a later one meets.
    (( $(temporaries) > 0 )) && lasting=$(( lasting + 1 ))
  done
  echo "$name: a whole run takes ${median} us; kills within ${span} us of its start"
  printf '%-7s %5d runs, %5d stopped part-way, %d torn or missing, %d temporaries left by kills, %d runs with lasting ones\n' \
    "$name" "$runs" "$stopped" "$torn" "$left" "$lasting"
  [ "$torn" -eq 0 ] && [ "$lasting" -eq 0 ]
}

RANDOM=$seed
echo "kill test: seed $seed, roster of $roster_entries entries, in $game"
result=0
kill_test maint hiscore.dat player.dat || result=1
kill_test gtbull bulletin.ans bulletin.txt || result=1
exit $result
