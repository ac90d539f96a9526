#!/bin/sh
# manual_text.sh GROFF PAGE OUTPUT: the manual page PAGE as Windows text, in its Windows form
# (the register W), plain ASCII with CR LF line ends: a console of any code page and Notepad show
# it alike, where UTF-8 would need the console switched to code page 65001. A bullet is an
# asterisk, an accented letter its plain letter, and no character is struck over another.
set -e
{
  printf '.char \\(bu *\n'
  for letter in a e i o u A E I O U; do
    printf ".if !c\\\\['%s] .char \\\\['%s] %s\\n" "$letter" "$letter" "$letter"
  done
  cat "$2"
} | "$1" -man -Tascii -rW1 -P-cbu | sed 's/.\x08//g; s/$/\r/' >"$3.new"
if LC_ALL=C grep -q "[^ -~$(printf '\r')]" "$3.new"; then
  echo "manual_text.sh: $2 renders a character beyond printable ASCII" >&2
  exit 1
fi
mv "$3.new" "$3"
