#!/bin/sh
# manual_text.sh GROFF PAGE OUTPUT: the manual page PAGE as text for Windows, UTF-8 with a byte
# order mark and CR LF line ends, so that any editor there shows it.
set -e
{
  printf '\357\273\277'
  "$1" -man -Tutf8 -P-cbu "$2"
} | sed 's/$/\r/' >"$3.new"
mv "$3.new" "$3"
