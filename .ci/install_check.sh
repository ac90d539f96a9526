#!/usr/bin/env bash
# The programs as an operator gets them: install the release build into a scratch prefix, run the
# installed gtinit, gtbull and maint once in a scratch game directory and gtbull on the installed
# example configuration, check that the manual pages render without warnings and that systemd
# accepts the installed units, and build the .tar.gz and .deb packages, look inside them and have
# lintian check the .deb (an error or a warning fails).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
# The release build, or another build directory of the same kind given in GT_BUILD_DIR.
build_dir=${GT_BUILD_DIR:-$source_dir/build/release}

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local description=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $description" >&2
  fi
}

# The tools of the checks, from Debian's packages, where this machine lacks them.
missing=()
command -v man >/dev/null 2>&1 || missing+=(man-db)
command -v systemd-analyze >/dev/null 2>&1 || missing+=(systemd)
command -v lintian >/dev/null 2>&1 || missing+=(lintian)
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  if [ "$build_dir" = "$source_dir/build/release" ]; then
    cmake --preset release
  else
    cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
fi
cmake --build "$build_dir"

# A short scratch path: the programs refuse paths longer than 129 bytes, working directory
# included.
scratch=$(mktemp -d /tmp/gtinstall.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
game=$scratch/game
mkdir -p "$game"

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for program in gtbull maint gtinit; do
  check "$program installed" test -x "$prefix/bin/$program"
  check "$program.1 installed, compressed" test -f "$prefix/share/man/man1/$program.1.gz"
done

version=$(sed -n 's/^project(glyphtangle-tools VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for program in gtbull maint gtinit; do
  version_output=$("$prefix/bin/$program" --version </dev/null)
  first_line=${version_output%%$'\n'*}
  check "$program --version says '$program (glyphtangle-tools) $version'" \
    test "$first_line" = "$program (glyphtangle-tools) $version"
done

# Runs an installed program in the game directory with no terminal, as a scheduler does: it must
# end with status 0 and print nothing.
run_installed() {  # run_installed PROGRAM ARGUMENTS...
  local status=0 output
  output=$(cd "$game" && "$prefix/bin/$1" "${@:2}" </dev/null 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ -n "$output" ]; then
    echo "$1 ended with status $status and printed: $output" >&2
    return 1
  fi
}
same_bytes() {  # same_bytes FILE PRINTF_FORMAT [ARGUMENTS...]
  local expected=$scratch/expected
  # shellcheck disable=SC2059  # the format is the expected contents
  printf "$2" "${@:3}" >"$expected"
  cmp -s "$1" "$expected"
}

check "gtinit runs" run_installed gtinit
check "gtinit writes the empty roster" same_bytes "$game/player.dat" ' 0 \r\n'
check "gtinit writes two blank high-score entries" \
  same_bytes "$game/hiscore.dat" ' \r\n 0 \r\n \r\n 0 \r\n'

# A period with three players, the game's upper-case roster name, and a configuration whose
# bulletin paths are longer than 8.3 names.
rm "$game/player.dat"
printf ' 3 \r\nBob\r\nHull\r\n 40 \r\n"Smith, J"\r\nLeeds\r\n 70 \r\nCy\r\nYork\r\n 70 \r\n' \
  >"$game/PLAYER.DAT"
printf 'Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nThe Sysop\r\nbulletin.ansi\r\nbulletin.text\r\n' \
  >"$game/gtbull.cfg"
check "gtbull runs" run_installed gtbull gtbull.cfg
check "gtbull writes the ANSI bulletin as bulletin.ans" \
  grep -q "$(printf '\033\\[1;32;44m       Smith, J ')" "$game/bulletin.ans"
check "gtbull writes the plain bulletin as bulletin.tex, leader first" \
  same_bytes "$game/bulletin.tex" "\r\n%35sGlyphtangle\r\n\r\n%24s%-22s%5s 70\r\n%24s%-22s%5s 70\r\n%24s%-22s%5s 40\r\n" \
  '' '' 'Smith, J' '' '' Cy '' '' Bob ''

check "maint runs" run_installed maint
check "maint records the leader as the second entry" \
  same_bytes "$game/hiscore.dat" '\r\n 0 \r\n"Smith, J"\r\n 70 \r\n'
check "maint empties the roster under the game's name" \
  same_bytes "$game/PLAYER.DAT" ' 0 \r\n'
check "maint creates no second roster" test ! -e "$game/player.dat"

for page in "$prefix"/share/man/man1/*.1.gz; do
  check "$(basename "$page") renders without warnings" \
    test -z "$(man --warnings -l "$page" 2>&1 >/dev/null)"
done
check "man finds gtbull(1) in the installed tree" \
  test "$(man --manpath="$prefix/share/man" -w gtbull)" = "$prefix/share/man/man1/gtbull.1.gz"

# The installed example configuration (CR LF lines) runs as it is, in a fresh game directory.
docs=$prefix/share/doc/glyphtangle-tools
example_game=$scratch/example
mkdir -p "$example_game"
check "the example configuration has CR LF lines" \
  test "$(grep -c $'\r$' "$docs/examples/gtbull.cfg")" -eq "$(wc -l <"$docs/examples/gtbull.cfg")"
(cd "$example_game" && "$prefix/bin/gtinit" && cp "$docs/examples/gtbull.cfg" .)
check "gtbull runs on the installed example configuration" \
  sh -c 'cd "$1" && "$2" gtbull.cfg </dev/null && test -s bulletin.ans && test -s bulletin.txt' \
  sh "$example_game" "$prefix/bin/gtbull"
check "the example crontab names the installed programs" \
  grep -q "&& $prefix/bin/maint && $prefix/bin/gtbull gtbull.cfg\$" "$docs/examples/crontab"

# The units as installed, named for the game directory as `systemctl enable` would name them,
# must satisfy systemd and name the installed programs; the manual pages they cite are found.
units=$prefix/lib/systemd/system
instance=$(systemd-escape --path "$game")
check "the units name the installed programs" \
  test "$(grep -h '^Exec' "$units"/*.service | grep -cv "=$prefix/bin/")" -eq 0
mkdir -p "$scratch/units"
for unit in glyphtangle-bulletin glyphtangle-maint; do
  for kind in service timer; do
    cp "$units/$unit@.$kind" "$scratch/units/"
    ln -s "$unit@.$kind" "$scratch/units/$unit@$instance.$kind"
  done
done
check "systemd-analyze verify accepts the installed units" \
  env MANPATH="$prefix/share/man" systemd-analyze verify "$scratch/units/"*"@$instance."*

packages=$scratch/packages
(cd "$build_dir" && cpack -G "TGZ;DEB" -B "$packages" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
tarball=$(ls "$packages"/glyphtangle-tools-*.tar.gz)
deb=$(ls "$packages"/glyphtangle-tools_*.deb)
tar -tzf "$tarball" >"$scratch/tgz.list"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$scratch/deb.list"
for program in gtbull maint gtinit; do
  check ".tar.gz holds bin/$program" grep -q "/bin/$program\$" "$scratch/tgz.list"
  check ".tar.gz holds $program.1.gz" grep -q "/share/man/man1/$program.1.gz\$" "$scratch/tgz.list"
  check ".deb holds /usr/bin/$program" grep -qx "./usr/bin/$program" "$scratch/deb.list"
  check ".deb holds $program.1.gz" grep -qx "./usr/share/man/man1/$program.1.gz" "$scratch/deb.list"
done
check ".deb is named glyphtangle-tools" test "$(dpkg-deb -f "$deb" Package)" = glyphtangle-tools
check ".deb depends on the C library" grep -q libc6 <<<"$(dpkg-deb -f "$deb" Depends)"
check "the programs carry the C++ run-time" test -z "$(dpkg-deb -f "$deb" Depends | grep libstdc++)"
dpkg-deb -x "$deb" "$scratch/deb-root"
check "the packaged units name /usr/bin" \
  test "$(grep -h '^Exec' "$scratch/deb-root/usr/lib/systemd/system/"*.service |
    grep -cv '=/usr/bin/')" -eq 0
# lintian refuses to run as root only in spirit: it says so on standard error and goes on.
check "lintian --pedantic finds no error and no warning in the .deb" \
  lintian --pedantic --fail-on error,warning "$deb"
check "the packaged gtinit runs" grep -q "^gtinit (glyphtangle-tools)" \
  <<<"$("$scratch/deb-root/usr/bin/gtinit" --version)"

echo "install check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
