#!/usr/bin/env bash
# The Windows package as an operator gets it: the ZIP archive holds the three programs, their
# manuals and the two shared pages, the Windows guide, the Windows README as its front page, the
# licence and the example game, every text file as Windows text (CR LF, plain ASCII) and the
# guide, the front page and the manuals without a word of another system's tools; each program
# needs no DLL besides the system's; and the unpacked programs answer --version under Wine, end
# the lines of --help and of standard error with CR LF, run the guide's quick start, and on a
# console wait at the return prompt after a failure.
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

# The package of this build's version: a build directory may still hold an earlier version's.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
archives=("$build_dir/glyphtangle-tools-$version-windows-x86_64.zip")
[[ -f ${archives[0]} ]] || { echo "no ZIP package of $version in $build_dir" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; bash "$source_dir/cmake/wine_run.sh" "$WINEPREFIX" --stop' EXIT
unzip -q "${archives[0]}" -d "$scratch"
root=("$scratch"/glyphtangle-tools-*)
root=${root[0]}

manuals=(doc/gtbull.txt doc/maint.txt doc/gtinit.txt doc/glyphtangle.5.txt doc/glyphtangle.7.txt)
texts=("${manuals[@]}" docs/windows.md README.txt LICENSE.txt)
for file in bin/gtbull.exe bin/maint.exe bin/gtinit.exe "${texts[@]}" docs/bulletin.png \
  examples/gtbull.cfg examples/player.dat examples/empty/hiscore.dat examples/empty/player.dat; do
  [[ -f $root/$file ]] || fail "the package lacks $file"
done
for file in README.md docs/operators.md docs/developers.md docs/performance.md; do
  [[ ! -e $root/$file ]] || fail "the package holds $file, which is not a Windows operator's"
done
# The front page is Windows': it names none of the source tree's tools.
if grep -qiE 'cmake|preset|apt-get|sudo|systemd|/srv/' "$root/README.txt"; then
  fail "README.txt is not a Windows front page"
fi
# Windows text: every line ended by CR LF, in every file but the programs and the picture, and
# plain ASCII but for the example game's files, whose names are code page 437 as the game's are.
has_crlf_lines() {  # has_crlf_lines FILE: every line ended by CR LF
  local lines crlf
  lines=$(wc -l <"$1")
  crlf=$(grep -c $'\r$' "$1" || true)
  ((lines == crlf)) || { echo "$((lines - crlf)) of its $lines lines end without CR LF"; return 1; }
}
is_windows_text() {  # is_windows_text FILE: CR LF throughout, no byte beyond ASCII
  if LC_ALL=C grep -q "[^ -~$(printf '\t\r')]" "$1"; then
    echo "it holds a character beyond ASCII"
    return 1
  fi
  has_crlf_lines "$1"
}
while IFS= read -r file; do
  case $file in
    examples/*) why=$(has_crlf_lines "$root/$file") || fail "$file: $why" ;;
    *) why=$(is_windows_text "$root/$file") || fail "$file: $why" ;;
  esac
done < <(cd "$root" && find . -type f ! -name '*.exe' ! -name '*.png' | sed 's|^\./||')
# No word of another system's tools in the Windows guide, the front page or the manuals' Windows
# form.
linux_terms='cron|systemd|systemctl|journalctl|sudo|\broot\b|apt-get|\bapt\b|dpkg|/usr/|/dev/|/etc/|/srv/|/tmp/|/var/|/home/|chmod|chown|chattr|iconv|findmnt|ulimit|dmesg|\bls -|\bdf -|pwd\(|posix|fifo'
for file in docs/windows.md README.txt "${manuals[@]}"; do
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

# The programs' own lines are Windows text too: the answer to --help, a refused command line and
# the line beside a failure's report, as the report itself already is.
wine "$root/bin/gtbull.exe" --help >"$scratch/help.out" || fail "gtbull.exe --help failed"
why=$(is_windows_text "$scratch/help.out") || fail "gtbull.exe --help: $why"
status=0
(cd "$scratch" && wine "$root/bin/maint.exe" --bogus) >/dev/null 2>"$scratch/refused.err" ||
  status=$?
((status == 2)) || fail "maint.exe --bogus ended with $status, not 2"
why=$(is_windows_text "$scratch/refused.err") || fail "maint.exe --bogus, standard error: $why"
[[ $(tr -d '\r' <"$scratch/refused.err") == "maint: unrecognized option '--bogus'"* ]] ||
  fail "maint.exe --bogus: $(cat "$scratch/refused.err")"
status=0
(cd "$scratch" && wine "$root/bin/gtbull.exe" missing.cfg) >/dev/null 2>"$scratch/failed.err" ||
  status=$?
((status == 53)) || fail "gtbull.exe missing.cfg ended with $status, not 53"
why=$(is_windows_text "$scratch/failed.err") || fail "gtbull.exe missing.cfg, standard error: $why"
[[ $(wc -l <"$scratch/failed.err") -eq 1 ]] ||
  fail "gtbull.exe missing.cfg, standard error: $(cat "$scratch/failed.err")"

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
# The dry runs before the close-out: what each would write, CR LF ended, and nothing written. The
# names it shows are the game's, in UTF-8 (the example's hold accented letters).
before=$(ls -l --time-style=full-iso "$game")
for program in gtbull maint gtinit; do
  arguments=(--dry-run)
  [[ $program == gtbull ]] && arguments+=(gtbull.cfg)
  (cd "$game" && wine "$root/bin/$program.exe" "${arguments[@]}") >"$scratch/$program.dry" ||
    fail "$program.exe --dry-run failed"
  why=$(has_crlf_lines "$scratch/$program.dry") || fail "$program.exe --dry-run: $why"
  [[ $(head -n 1 "$scratch/$program.dry" | tr -d '\r') == "$program --dry-run: no file was"* ]] ||
    fail "$program.exe --dry-run: $(cat "$scratch/$program.dry")"
done
grep -q "leader: ada, 7735" "$scratch/maint.dry" || fail "maint.exe --dry-run does not name ada"
[[ $(ls -l --time-style=full-iso "$game") == "$before" ]] || fail "a dry run changed the game"
(cd "$game" && wine "$root/bin/maint.exe" >/dev/null) || fail "maint.exe on the example game"
[[ $(tr -d '\r' <"$game/hiscore.dat" | sed -n 3,4p | tr '\n' /) == "ada/ 7735 /" ]] ||
  fail "maint.exe did not record ada with 7735"
# The guide's standings and periods kept: the archive of a close-out, read back as a hall of fame.
(cd "$game" && mkdir archive && cp "$root/examples/player.dat" . &&
  wine "$root/bin/maint.exe" --archive 'archive' >/dev/null &&
  wine "$root/bin/gtbull.exe" --history 'archive\history.csv' --fame fame.ans --json st.json \
    gtbull.cfg >/dev/null) || fail "maint.exe --archive and gtbull.exe --history --fame"
grep -q "B E S T    O F    A L L" "$game/fame.ans" ||
  fail "gtbull.exe --fame wrote no hall of fame"
grep -q '"leader": "ada", "score": 7735, .*"best": true' "$game/st.json" ||
  fail "gtbull.exe --history: the JSON holds no best period of ada's"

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
