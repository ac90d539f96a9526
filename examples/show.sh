#!/bin/sh
# Writes the bulletins of the example game in a scratch copy of its directory and shows them.
# Usage: show.sh GTBULL EXAMPLES_DIR SCRATCH_DIR
set -eu

gtbull=$1
case $gtbull in
  /*) ;;
  *) gtbull=$(pwd)/$gtbull ;;
esac
examples=$2
scratch=$3

# The program sees its working directory as a host path of at most 129 bytes; a deep build
# directory gets a short scratch directory under /tmp instead.
if [ ${#scratch} -gt 96 ]; then
  scratch=$(mktemp -d /tmp/gtexample.XXXXXX)
fi
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$examples/gtbull.cfg" "$examples/player.dat" "$scratch/"

cd "$scratch"
status=0
"$gtbull" gtbull.cfg || status=$?
if [ "$status" -ne 0 ]; then
  echo "gtbull ended with status $status in $scratch" >&2
  exit "$status"
fi

# The bulletins are code page 437, as the game's terminals expect; a UTF-8 terminal is shown a
# converted copy so that the box and the accented names come out.
locale_in_use=${LC_ALL:-${LC_CTYPE:-${LANG:-}}}
show() {
  case "$locale_in_use" in
    *UTF-8* | *utf-8* | *UTF8* | *utf8*)
      if command -v iconv >/dev/null 2>&1; then
        iconv -f CP437 -t UTF-8 "$1"
        return
      fi
      ;;
  esac
  cat "$1"
}

echo "== $scratch/bulletin.ans (ANSI bulletin) =="
show bulletin.ans
echo "== $scratch/bulletin.txt (plain bulletin) =="
show bulletin.txt
