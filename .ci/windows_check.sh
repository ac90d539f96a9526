#!/usr/bin/env bash
# The Windows package as an operator gets it: the ZIP archive holds the three programs, their
# manuals, the Windows guide, the README, the licence and the example game, every text file as
# Windows text (CR LF, plain ASCII) and the guide and manuals without a word of another system's
# tools; each program needs no DLL besides the system's; and the unpacked programs answer
# --version under Wine, run the guide's quick start, and on a console wait at the return prompt
# after a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=${GT_BUILD_DIR:-$source_dir/build/windows}
# The Wine prefix of the windows preset, quiet, unless the caller has chosen another, with one
# wineserver for the whole check, so that no run of Wine starts while the last one's server ends.
export WINEDEBUG=${WINEDEBUG:--all} WINEPREFIX=${WINEPREFIX:-$build_dir/wine}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
bash "$source_dir/cmake/wine_run.sh" "$WINEPREFIX" --start || exit 1
trap 'bash "$source_dir/cmake/wine_run.sh" "$WINEPREFIX" --stop' EXIT

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

archives=("$build_dir"/glyphtangle-tools-*-windows-x86_64.zip)
[[ -f ${archives[0]} ]] || { echo "no ZIP package in $build_dir" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; bash "$source_dir/cmake/wine_run.sh" "$WINEPREFIX" --stop' EXIT
unzip -q "${archives[0]}" -d "$scratch"
root=("$scratch"/glyphtangle-tools-*)
root=${root[0]}

texts=(doc/gtbull.txt doc/maint.txt doc/gtinit.txt docs/windows.md README.md LICENSE.txt)
for file in bin/gtbull.exe bin/maint.exe bin/gtinit.exe "${texts[@]}" docs/bulletin.png \
  examples/gtbull.cfg examples/player.dat examples/empty/hiscore.dat examples/empty/player.dat; do
  [[ -f $root/$file ]] || fail "the package lacks $file"
done
for file in docs/operators.md docs/developers.md docs/performance.md; do
  [[ ! -e $root/$file ]] || fail "the package holds $file, which is not a Windows operator's"
done
# Windows text: every line ended by CR LF, plain ASCII.
for file in "${texts[@]}"; do
  [[ -f $root/$file ]] || continue
  if LC_ALL=C grep -q "[^ -~$(printf '\t\r')]" "$root/$file"; then
    fail "$file holds a character beyond ASCII"
  fi
  lines=$(wc -l <"$root/$file")
  crlf=$(grep -c $'\r$' "$root/$file" || true)
  ((lines == crlf)) || fail "$file: $((lines - crlf)) of its $lines lines end without CR LF"
done
# No word of another system's tools in the Windows guide or the manuals' Windows form.
linux_terms='cron|systemd|systemctl|journalctl|sudo|\broot\b|apt-get|\bapt\b|dpkg|/usr/|/dev/|/etc/|/srv/|/tmp/|/var/|/home/|chmod|chown|chattr|iconv|findmnt|ulimit|dmesg|\bls -|\bdf -|pwd\(|posix|fifo'
for file in docs/windows.md doc/gtbull.txt doc/maint.txt doc/gtinit.txt; do
  [[ -f $root/$file ]] || continue
  found=$(grep -noiE "$linux_terms" "$root/$file" | head -n 3 | tr '\n' ' ' || true)
  [[ -z $found ]] || fail "$file names what Windows does not have: $found"
done

# The DLLs that every Windows installation has; ntdll is in every process before the program.
system_dlls='^(KERNEL32|ADVAPI32|SHELL32|USER32|msvcrt|ntdll)\.dll$'
for program in gtbull maint gtinit; do
  while read -r dll; do
    [[ $dll =~ $system_dlls ]] || fail "$program.exe needs $dll"
  done < <(x86_64-w64-mingw32-objdump -p "$root/bin/$program.exe" | sed -n 's/^\s*DLL Name: //p')
  version=$(wine "$root/bin/$program.exe" --version | head -n 1 | tr -d '\r')
  [[ $version == "$program (glyphtangle-tools) "* ]] || fail "$program.exe --version: $version"
done

# The guide's quick start from the package: the example game's bulletins, then its close-out.
game=$scratch/game
mkdir "$game"
for file in examples/gtbull.cfg examples/player.dat examples/empty/hiscore.dat \
  examples/empty/player.dat; do
  cmp -s "$file" "$root/$file" || fail "the package's $file is not the source tree's"
done
(cd "$game" && wine "$root/bin/gtinit.exe" && cp "$root/examples/gtbull.cfg" \
  "$root/examples/player.dat" . && wine "$root/bin/gtbull.exe" gtbull.cfg >/dev/null) ||
  fail "gtinit.exe and gtbull.exe on the example game"
bulletins=$(find "$game" -type f -name 'bulletin.*' | wc -l)
((bulletins == 2)) || fail "gtbull.exe wrote $bulletins bulletins, not 2"
(cd "$game" && wine "$root/bin/maint.exe" >/dev/null) || fail "maint.exe on the example game"
[[ $(tr -d '\r' <"$game/hiscore.dat" | sed -n 3,4p | tr '\n' /) == "ada/ 7735 /" ]] ||
  fail "maint.exe did not record ada with 7735"

# Wine makes a console of a pseudo-terminal (script gives the run one): a failed run there shows
# the return prompt and waits for a key, then ends with its error number.
visible() { sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$1" | tr -d '\r\n '; }
mkfifo "$scratch/keys"
(cd "$game" && exec script -qec "wine '$root/bin/gtbull.exe' missing.cfg; echo STATUS=\$?" \
  /dev/null <"$scratch/keys" >"$scratch/console" 2>&1) &
console=$!
exec 3>"$scratch/keys"
for ((tenths = 0; tenths < 600; tenths++)); do
  [[ $(visible "$scratch/console") == *returntosystem* ]] && break
  sleep 0.1
done
sleep 1
kill -0 "$console" 2>/dev/null || fail "gtbull.exe on a console did not wait at the return prompt"
printf x >&3
exec 3>&-
wait "$console" || true
[[ $(visible "$scratch/console") == *STATUS=53* ]] ||
  fail "gtbull.exe on a console: $(visible "$scratch/console" | tail -c 200)"

((failed == 0)) && echo "Windows package: all checks passed"
exit "$failed"
