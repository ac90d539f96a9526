#!/usr/bin/env bash
# The Windows package as an operator gets it: the ZIP archive holds the three programs, their
# manual pages as text, the README and the licence; each program needs no DLL besides the
# system's; and the unpacked programs answer --version under Wine, write the bulletins of the
# example game, and on a console wait at the return prompt after a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=${GT_BUILD_DIR:-$source_dir/build/windows}
# The Wine prefix of the windows preset, quiet, unless the caller has chosen another.
export WINEDEBUG=${WINEDEBUG:--all} WINEPREFIX=${WINEPREFIX:-$build_dir/wine}

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

archives=("$build_dir"/glyphtangle-tools-*-windows-x86_64.zip)
[[ -f ${archives[0]} ]] || { echo "no ZIP package in $build_dir" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "${archives[0]}" -d "$scratch"
root=("$scratch"/glyphtangle-tools-*)
root=${root[0]}

for file in bin/gtbull.exe bin/maint.exe bin/gtinit.exe doc/gtbull.txt doc/maint.txt \
  doc/gtinit.txt README.md LICENSE.txt; do
  [[ -f $root/$file ]] || fail "the package lacks $file"
done

# The DLLs that every Windows installation has.
system_dlls='^(KERNEL32|ADVAPI32|SHELL32|USER32|msvcrt)\.dll$'
for program in gtbull maint gtinit; do
  while read -r dll; do
    [[ $dll =~ $system_dlls ]] || fail "$program.exe needs $dll"
  done < <(x86_64-w64-mingw32-objdump -p "$root/bin/$program.exe" | sed -n 's/^\s*DLL Name: //p')
  version=$(wine "$root/bin/$program.exe" --version | head -n 1 | tr -d '\r')
  [[ $version == "$program (glyphtangle-tools) "* ]] || fail "$program.exe --version: $version"
done

game=$scratch/game
mkdir "$game"
cp examples/player.dat examples/gtbull.cfg "$game"
(cd "$game" && wine "$root/bin/gtbull.exe" gtbull.cfg >/dev/null) || fail "gtbull.exe on the example game"
bulletins=$(find "$game" -type f ! -name player.dat ! -name gtbull.cfg | wc -l)
((bulletins == 2)) || fail "gtbull.exe wrote $bulletins bulletins, not 2"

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
