#!/usr/bin/env bash
# Kills maint.exe of the Windows build with SIGKILL under Wine at random moments of its runs,
# RUNS times without --archive and RUNS times with it, in a game directory on a real file system,
# and checks after each kill that hiscore.dat and player.dat hold their old contents or their new
# ones, that the archive folder holds no copy of the roster that is not the whole roster and a
# history.csv that is missing, empty or whole, that no emptied roster is left without its copy
# and its line, and that no temporary file is left once the next run has completed.
#
# Usage: scripts/kill_test_windows.sh [RUNS] [SEED]
#   RUNS  kills with and without --archive each (default 300)
#   SEED  seeds the moments of the kills (default: chosen and printed)
# Environment: GT_BUILD_DIR, the Windows build to use (default build/windows, built if needed);
#   GT_KILL_DIR, where the game directory and the Wine prefix are made (default
#   build/kill_test_windows).
# Prints one line per form: runs, runs that the kill stopped part-way, torn or missing files,
# temporary files that a kill left, and the runs with lasting leftovers. Exits 1 when a file was
# torn or missing or a temporary file lasted.
set -euo pipefail
case ${1:-} in
  -h | --help)
    sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
    exit 0
    ;;
  '' | *[!0-9]*) [ -z "${1:-}" ] || { echo "kill_test_windows.sh: RUNS must be a number" >&2; exit 2; } ;;
esac
cd "$(dirname "$0")/.."
repo=$PWD
runs=${1:-300}
seed=${2:-$(( $(date +%s) % 32768 ))}
build=${GT_BUILD_DIR:-$repo/build/windows}
scratch=${GT_KILL_DIR:-$repo/build/kill_test_windows}
roster_entries=3000

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset windows >/dev/null
fi
cmake --build "$build" --target maint >/dev/null
maint=$build/bin/maint.exe

rm -rf "$scratch"
mkdir -p "$scratch/old" "$scratch/new" "$scratch/game/archive"
# One prefix and one server for all the runs, stopped at the end.
prefix=$scratch/wine
run_wine=$repo/cmake/wine_run.sh
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
bash "$run_wine" "$prefix" --start
trap 'bash "$run_wine" "$prefix" --stop; rm -rf "$scratch"' EXIT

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

game=$scratch/game
archive=$game/archive
restore() {
  cp "$scratch"/old/* "$game/"
  rm -rf "$archive"
  mkdir "$archive"
}

restore
(cd "$game" && wine "$maint" </dev/null >/dev/null)
cp "$game/hiscore.dat" "$game/player.dat" "$scratch/new/"

now() {
  local t=$EPOCHREALTIME
  NOW=$(( 10#${t/[.,]/} ))
}

temporaries() { find "$game" -name '.gt~*' ! -name '.gt~lock' | wc -l; }

old_or_new() {
  cmp -s "$game/$1" "$scratch/old/$1" || cmp -s "$game/$1" "$scratch/new/$1"
}

# What a kill may leave in the archive folder: no copy, or one copy that is the whole roster;
# history.csv missing, empty, or the header and the close-out's line. An emptied roster needs
# both the copy and the line.
archive_sound() {
  local copies copy lines
  copies=$(find "$archive" -maxdepth 1 -name 'player-*.dat' | wc -l)
  (( copies <= 1 )) || { echo "$copies copies"; return 1; }
  for copy in "$archive"/player-*.dat; do
    [ -e "$copy" ] || continue
    cmp -s "$copy" "$scratch/old/player.dat" || { echo "a copy that is not the roster"; return 1; }
  done
  lines=0
  if [ -f "$archive/history.csv" ]; then
    lines=$(tr -cd '\n' <"$archive/history.csv" | wc -c)
    if (( lines != 0 )); then
      (( lines == 2 )) && [ "$(head -n 1 "$archive/history.csv" | tr -d '\r')" = 'closed,leader,score,players' ] ||
        { echo "history.csv of $lines lines"; return 1; }
    elif [ -s "$archive/history.csv" ]; then
      echo "a part of history.csv"
      return 1
    fi
  fi
  if cmp -s "$game/player.dat" "$scratch/new/player.dat"; then
    (( copies == 1 && lines == 2 )) || { echo "an emptied roster without its copy and line"; return 1; }
  fi
}

kill_test() {
  local form=$1
  shift
  local -a options=("$@")
  local start i
  # How long a run takes under Wine from its start to its end, and how long Wine takes to start
  # a program that does nothing (--version): the kills fall between the second and a little
  # beyond the first, where the files are written.
  local -a whole=() bare=()
  for i in {1..11}; do
    restore
    now; start=$NOW
    (cd "$game" && exec wine "$maint" "${options[@]}" </dev/null >/dev/null 2>&1)
    now; whole+=($(( NOW - start )))
    now; start=$NOW
    (cd "$game" && exec wine "$maint" --version </dev/null >/dev/null 2>&1)
    now; bare+=($(( NOW - start )))
  done
  local median started
  median=$(printf '%s\n' "${whole[@]}" | sort -n | sed -n 6p)
  started=$(printf '%s\n' "${bare[@]}" | sort -n | sed -n 6p)
  local from=$(( started * 4 / 5 ))
  local span=$(( median * 5 / 4 - from + 1 ))

  local stopped=0 torn=0 left=0 lasting=0 before pid delay until status file why
  for (( i = 0; i < runs; i++ )); do
    restore
    before=$(temporaries)
    delay=$(( from + (RANDOM << 15 | RANDOM) % span ))
    now
    start=$NOW
    (cd "$game" && exec wine "$maint" "${options[@]}" </dev/null >/dev/null 2>&1) &
    pid=$!
    until=$(( start + delay ))
    while now && (( NOW < until )); do :; done
    kill -KILL "$pid" 2>/dev/null || true
    status=0
    wait "$pid" 2>/dev/null || status=$?
    (( status == 137 )) && stopped=$(( stopped + 1 ))
    for file in hiscore.dat player.dat; do
      if ! old_or_new "$file"; then
        torn=$(( torn + 1 ))
        echo "$form run $i (kill after ${delay} us): $file is neither old nor new" >&2
      fi
    done
    if (( ${#options[@]} )) && ! why=$(archive_sound); then
      torn=$(( torn + 1 ))
      echo "$form run $i (kill after ${delay} us): the archive holds $why" >&2
    fi
    left=$(( left + $(temporaries) - before ))
    # The next run completes, from the old files and beside whatever the kill left.
    cp "$scratch"/old/* "$game/"
    (cd "$game" && wine "$maint" "${options[@]}" </dev/null >/dev/null 2>&1) || {
      echo "$form run $i: the run after the kill failed" >&2
      torn=$(( torn + 1 ))
    }
    (( $(temporaries) > 0 )) && lasting=$(( lasting + 1 ))
  done
  echo "$form: a whole run takes ${median} us, Wine's start ${started} us; kills from ${from} us to $(( from + span )) us"
  printf '%-18s %4d runs, %4d stopped part-way, %d torn or missing, %d temporaries left by kills, %d runs with lasting ones\n' \
    "$form" "$runs" "$stopped" "$torn" "$left" "$lasting"
  [ "$torn" -eq 0 ] && [ "$lasting" -eq 0 ]
}

RANDOM=$seed
echo "Windows kill test: seed $seed, roster of $roster_entries entries, in $game"
result=0
kill_test "maint.exe" || result=1
kill_test "maint.exe --archive" --archive archive || result=1
exit $result
