#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, as ctest and its test discovery start them: in
# the build's own Wine prefix, made once, with one persistent wineserver for the whole test run,
# so that no Wine process ever starts while another is shutting the server down (a server that
# ends when its last process does would, between two tests).
#
#   wine_run.sh PREFIX --start           make the prefix if it is not there, start the server
#   wine_run.sh PREFIX --stop            stop the server and wait until it has gone
#   wine_run.sh PREFIX PROGRAM [ARG...]  --start, then run PROGRAM under Wine
#
# A start of Wine that fails before the program does anything is Wine's, not the program's: it
# ends with nothing on standard output and at most Wine's own lines on standard error, or it
# writes nothing for 20 seconds. It is tried again, three times in all, and each try is told on
# standard error. Whatever else the program does is passed on as it is, its exit status with it.
set -uo pipefail

prefix=${1:?usage: wine_run.sh PREFIX --start | --stop | PROGRAM [ARG...]}
shift
# Wine takes no prefix but an absolute path.
prefix=$(realpath -m -- "$prefix")
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# Nothing here needs Mono or Gecko, whose installers would look for them on the network.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
lock=$prefix.lock
start_tries=3
start_seconds=20

# Under the lock of the prefix, so that one caller makes it and starts the server. The server and
# Wine's services that start with it get no descriptor of the caller's: a pipe of ctest's that
# they held would keep a test from ending, and the lock would be held for ever.
start() {
  mkdir -p "$prefix" || return 1
  (
    flock 9 || exit 1
    wineserver --persistent </dev/null >/dev/null 2>&1 9>&-
    case $? in
      0) ;;          # started: its services are started below
      2) exit 0 ;;   # already running, started and booted by an earlier call
      *) echo "wine_run.sh: wineserver did not start for $prefix" >&2; exit 1 ;;
    esac
    if ! wineboot --init </dev/null >/dev/null 2>&1 9>&-; then
      echo "wine_run.sh: wineboot failed in $prefix" >&2
      exit 1
    fi
  ) 9>"$lock"
}

stop() {
  mkdir -p "$prefix" || return 1
  (
    flock 9 || exit 1
    # -k waits until the server has released its lock, so a start after this finds none running.
    wineserver --kill </dev/null >/dev/null 2>&1 9>&-
    exit 0
  ) 9>"$lock"
}

case ${1:-} in
  --start) start; exit ;;
  --stop) stop; exit ;;
  '') echo "wine_run.sh: no program" >&2; exit 2 ;;
esac

start || exit 1

scratch=$(mktemp -d) || exit 1
child=
trap 'rm -rf "$scratch"' EXIT
trap '[[ -n $child ]] && kill -KILL "$child" 2>/dev/null; exit 143' TERM INT
out=$scratch/out
err=$scratch/err

# Whether the program wrote anything of its own: any standard output, or a line on standard error
# that is not Wine's.
program_spoke() {
  [[ -s $out ]] && return 0
  grep -qvE '^(wine|wineserver|[0-9a-f]{4}:(err|fixme|warn)):' "$err" 2>/dev/null
}

status=0
for ((try = 1; try <= start_tries; try++)); do
  : >"$out"
  : >"$err"
  wine "$@" <&0 >"$out" 2>"$err" &
  child=$!
  started=false
  for ((tenths = 0; tenths < start_seconds * 10; tenths++)); do
    if [[ -s $out || -s $err ]]; then
      started=true
      break
    fi
    kill -0 "$child" 2>/dev/null || break
    sleep 0.1
  done
  if ! $started && kill -0 "$child" 2>/dev/null && [[ ! -s $out && ! -s $err ]]; then
    kill -KILL "$child" 2>/dev/null
  fi
  wait "$child"
  status=$?
  child=
  if ((status == 0)) || program_spoke; then
    cat "$out"
    cat "$err" >&2
    exit "$status"
  fi
  {
    echo "wine_run.sh: Wine did not start $1 (try $try of $start_tries, status $status):"
    cat "$err"
  } >&2
done
exit "$status"
