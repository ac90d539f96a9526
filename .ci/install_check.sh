#!/usr/bin/env bash
# The programs as an operator gets them: install the release build into a scratch prefix, run the
# installed gtinit, gtbull and maint once in a scratch game directory and gtbull on the installed
# example configuration, check that the manual pages render without warnings to at most 200 lines
# at 80 columns, that systemd accepts the installed units, the path unit included, rates their
# sandbox at most 2.0 and that the programs need no call it refuses, and that the timers never
# collide; build the .tar.gz and .deb packages, look inside them, check that every file the
# shipped documents link is shipped, have lintian check the .deb (an error or a warning fails),
# run the README's quick start from the package, and install, remove and purge it with enabled
# instances.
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
command -v strace >/dev/null 2>&1 || missing+=(strace)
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

# The programs load the C library alone, beside the loader: they run from schedules, and each
# library more (the maths library, which the C++ runtime's floating-point conversions bring in)
# costs every start its loading.
needed_beyond_libc() {  # needed_beyond_libc PROGRAM: its NEEDED libraries other than those two
  readelf -d "$1" | sed -n 's/^.*(NEEDED).*\[\(.*\)\]$/\1/p' | sed '/^libc\.so\./d; /^ld-linux/d' |
    tr '\n' ' '
}
for program in gtbull maint gtinit; do
  beyond=$(needed_beyond_libc "$prefix/bin/$program")
  check "$program needs no library but the C library (not: ${beyond:-none})" test -z "$beyond"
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

# Every page an operator finishes: at most 200 lines as man renders it on an 80-column terminal.
for page in "$prefix"/share/man/man[157]/*.gz; do
  check "$(basename "$page") renders without warnings" \
    test -z "$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  lines=$(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l)
  echo "$(basename "$page"): $lines lines at 80 columns"
  check "$(basename "$page") renders to at most 200 lines at 80 columns ($lines)" \
    test "$lines" -le 200
done
check "the installed tree holds the five manual pages" \
  test "$(ls "$prefix"/share/man/man[157]/*.gz | wc -l)" -eq 5
for page in gtbull.1 glyphtangle.5 glyphtangle.7; do
  check "man finds ${page%.*}(${page##*.}) in the installed tree" \
    test "$(man --manpath="$prefix/share/man" -w "${page##*.}" "${page%.*}")" = \
    "$prefix/share/man/man${page##*.}/$page.gz"
done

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
# The close-out refreshes every output that the refresh line writes: its gtbull command is the
# refresh line's.
refresh_command=$(sed -n 's/^[^#].*\* \*  *cd [^ ]* && //p' "$docs/examples/crontab")
closing_command=$(sed -n 's/^[^#].* && [^ ]*\/maint[^&]* && //p' "$docs/examples/crontab")
check "the example crontab's close-out runs the refresh line's gtbull ($closing_command)" \
  test -n "$refresh_command" -a "$closing_command" = "$refresh_command"

# The units as installed, named for the game directory as `systemctl enable` would name them,
# must satisfy systemd and name the installed programs; the manual pages they cite are found.
units=$prefix/lib/systemd/system
instance=$(systemd-escape --path "$game")
check "the units name the installed programs" \
  test "$(grep -h '^Exec' "$units"/*.service | grep -cv "=$prefix/bin/")" -eq 0
mkdir -p "$scratch/units"
for unit in glyphtangle-bulletin@.service glyphtangle-bulletin@.timer glyphtangle-bulletin@.path \
  glyphtangle-maint@.service glyphtangle-maint@.timer; do
  cp "$units/$unit" "$scratch/units/"
  ln -s "$unit" "$scratch/units/${unit/@/@$instance}"
done
check "systemd-analyze verify accepts the installed units" \
  env MANPATH="$prefix/share/man" systemd-analyze verify "$scratch/units/"*"@$instance."*
# After a successful close-out systemd starts the bulletin refresh of the same directory, which
# writes every output its drop-in asks for; the close-out runs no gtbull of its own.
check "the close-out starts the refresh of its directory when it succeeds" \
  grep -qx 'OnSuccess=glyphtangle-bulletin@%i.service' "$units/glyphtangle-maint@.service"
check "the close-out runs no gtbull of its own" \
  test -z "$(grep '^Exec.*gtbull' "$units/glyphtangle-maint@.service")"
# The path unit watches both names of the roster and starts the refresh, whose own start limit is
# no lower than the path unit's trigger limit.
path_unit=$units/glyphtangle-bulletin@.path
check "the path unit watches player.dat and PLAYER.DAT" \
  test "$(grep -c '^PathModified=%f/\(player\.dat\|PLAYER\.DAT\)$' "$path_unit")" -eq 2
check "the path unit starts the bulletin refresh of its directory" \
  grep -qx 'Unit=glyphtangle-bulletin@%i.service' "$path_unit"
setting() { sed -n "s/^$2=//p" "$1"; }  # setting UNIT_FILE NAME
check "the refresh's start limit is no lower than the path unit's trigger limit" \
  test "$(setting "$units/glyphtangle-bulletin@.service" StartLimitBurst)" -ge \
  "$(setting "$path_unit" TriggerLimitBurst)"

# The services' sandbox: an exposure of at most 2.0 ("OK") for each, as systemd rates it without
# a running manager.
exposure_at_most_2() {  # exposure_at_most_2 UNIT_FILE
  local level
  level=$(systemd-analyze security --offline=yes "$1" 2>/dev/null |
    sed -n 's/^.*Overall exposure level for [^:]*: \([0-9.]*\) .*$/\1/p')
  echo "$(basename "$1"): exposure $level"
  [ -n "$level" ] && awk -v level="$level" 'BEGIN { exit !(level <= 2.0) }'
}
for service in "$scratch/units/"*"@$instance.service"; do
  check "$(basename "$service") has an exposure of at most 2.0" exposure_at_most_2 "$service"
done
# The sandbox lets through only the system calls of @system-service: every call that the
# programs make in a whole run, a replacement included, must be among them.
allowed_calls() {  # allowed_calls GROUP: the calls of a group of systemd's, its groups expanded
  systemd-analyze syscall-filter "$1" | sed -n 's/^ \{1,\}\([@a-z0-9_-]*\)$/\1/p' |
    while read -r name; do
      case $name in
        @*) allowed_calls "$name" ;;
        *) echo "$name" ;;
      esac
    done
}
allowed_calls @system-service | sort -u >"$scratch/allowed.calls"
calls_game=$scratch/calls
mkdir -p "$calls_game"
printf ' 1 \r\nBob\r\nHull\r\n 40 \r\n' >"$calls_game/player.dat"
cp "$game/gtbull.cfg" "$calls_game/"
check "the programs run under strace" sh -c 'cd "$1" && for run in gtinit "gtbull gtbull.cfg" \
  "maint"; do cp player.dat roster && strace -f -qq -o "$2.run" $3/$run &&
  cat "$2.run" >>"$2" && cp roster player.dat || exit; done' \
  sh "$calls_game" "$scratch/strace.log" "$prefix/bin" </dev/null
sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' "$scratch/strace.log" | sort -u >"$scratch/made.calls"
forbidden=$(comm -23 "$scratch/made.calls" "$scratch/allowed.calls" | tr '\n' ' ')
check "the programs make only system calls that the sandbox allows (not: ${forbidden:-none})" \
  test -s "$scratch/made.calls" -a -z "$forbidden"

# The timers never start the bulletins in the minute of the close-out: a week of the bulletin
# timer's starts holds none of the close-out's.
elapses() {  # elapses UNIT_FILE COUNT
  systemd-analyze calendar --iterations="$2" "$(sed -n 's/^OnCalendar=//p' "$1")" |
    sed -n 's/^.*\(Next elapse\|Iter\. #[0-9]*\): //p'
}
elapses "$units/glyphtangle-bulletin@.timer" 1100 | sort >"$scratch/bulletin.elapses"
elapses "$units/glyphtangle-maint@.timer" 2 | sort >"$scratch/maint.elapses"
check "the bulletin timer never fires with the close-out" \
  test -z "$(comm -12 "$scratch/bulletin.elapses" "$scratch/maint.elapses")"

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
docs_in_deb=./usr/share/doc/glyphtangle-tools
for file in README.md docs/operators.md docs/bulletin.png docs/fame.png docs/standings.png \
  examples/gtbull.cfg \
  examples/player.dat examples/crontab examples/empty/hiscore.dat examples/empty/player.dat; do
  check ".deb holds $file" grep -qx "$docs_in_deb/$file" "$scratch/deb.list"
done
for file in man/man5/glyphtangle.5.gz man/man7/glyphtangle.7.gz; do
  check ".deb holds $file" grep -qx "./usr/share/$file" "$scratch/deb.list"
done
check ".deb holds the path unit" \
  grep -qx "./usr/lib/systemd/system/glyphtangle-bulletin@.path" "$scratch/deb.list"
# What the shipped README and guide link or show is shipped beside them, and a link to a heading
# finds the heading.
unlinked_in() {  # unlinked_in DIRECTORY FILE...: the links of the Markdown files that lead nowhere
  python3 - "$@" <<'PYTHON'
import os, re, sys
root, files = sys.argv[1], sys.argv[2:]
def anchors(path):
    text = open(path, encoding="utf-8").read()
    heads = re.findall(r"^#+ +(.*)$", text, re.M)
    return {re.sub(r" ", "-", re.sub(r"[^\w\- ]", "", h.strip().lower())) for h in heads}
for name in files:
    path = os.path.join(root, name)
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"^    .*$", "", text, flags=re.M)  # code blocks hold no links
    for target in re.findall(r"\]\(([^)\s]+)\)", re.sub(r"\s*\n\s*", " ", text)):
        if re.match(r"[a-z]+:", target):
            continue
        file, _, anchor = target.partition("#")
        linked = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
        if not os.path.isfile(linked):
            print("%s: %s" % (name, target))
        elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
            print("%s: %s (no such heading)" % (name, target))
PYTHON
}
unlinked=$(unlinked_in "$scratch/deb-root/usr/share/doc/glyphtangle-tools" README.md \
  docs/operators.md | tr '\n' ' ')
check "every file that the shipped README and guide link is shipped (not: ${unlinked:-none})" \
  test -z "$unlinked"
check ".deb holds no developers' document" \
  test -z "$(grep -E '/(developers|performance)\.md$' "$scratch/deb.list")"

# The README's quick start from the package: the example game gives the bulletins that the
# example workflow shows (and the README's picture), and its close-out records the leader.
quick=$scratch/quick
expected=$scratch/expected-example
mkdir -p "$quick" "$expected"
cp examples/gtbull.cfg examples/player.dat "$expected/"
(cd "$expected" && "$build_dir/bin/gtbull" gtbull.cfg </dev/null)
check "the packaged example gives the README's bulletins" sh -c 'cd "$1" && "$2/usr/bin/gtinit" &&
  cp "$2/usr/share/doc/glyphtangle-tools/examples/gtbull.cfg" \
     "$2/usr/share/doc/glyphtangle-tools/examples/player.dat" . &&
  "$2/usr/bin/gtbull" gtbull.cfg && cmp -s bulletin.ans "$3/bulletin.ans" &&
  cmp -s bulletin.txt "$3/bulletin.txt"' sh "$quick" "$scratch/deb-root" "$expected" </dev/null
# Its dry runs before the close-out: what each would write, and nothing written.
check "the packaged dry runs name the ranking, the leader and the files, and write nothing" \
  sh -c 'cd "$1" && before=$(ls -l --time-style=full-iso) &&
  "$2/usr/bin/gtbull" --dry-run gtbull.cfg | grep -q "^     1  ada  *7735$" &&
  "$2/usr/bin/maint" --dry-run | grep -q "leader: ada, 7735$" &&
  "$2/usr/bin/gtinit" --dry-run | grep -q "^  replace hiscore.dat" &&
  test "$(ls -l --time-style=full-iso)" = "$before"' sh "$quick" "$scratch/deb-root" </dev/null
check "the packaged example's close-out records ada with 7735" sh -c 'cd "$1" &&
  "$2/usr/bin/maint" && test "$(tr -d "\r" <hiscore.dat | sed -n 3,4p | tr "\n" /)" = "ada/ 7735 /"' \
  sh "$quick" "$scratch/deb-root" </dev/null
# The hall of fame from the package: the periods that its maint archives, read back by its gtbull.
check "the packaged gtbull shows the packaged maint's archive as a hall of fame" sh -c 'cd "$1" &&
  mkdir -p archive && cp "$2/usr/share/doc/glyphtangle-tools/examples/player.dat" . &&
  "$2/usr/bin/maint" --archive archive &&
  "$2/usr/bin/gtbull" --history archive/history.csv --fame fame.ans --json st.json gtbull.cfg &&
  grep -q "B E S T    O F    A L L" fame.ans && grep -aq "ada *.\[1;31;44m *7735" fame.ans &&
  grep -q "\"leader\": \"ada\", \"score\": 7735, .*\"best\": true" st.json' \
  sh "$quick" "$scratch/deb-root" </dev/null

# Removal and purge as dpkg runs them, in a scratch root of its own: an instance enabled there by
# `systemctl enable` keeps its links through the removal and loses them at the purge. Without
# systemd as process 1 (a container, this check's usual place) the scripts skip stopping the
# instances and reloading systemd, as they must; the check below runs those branches.
dpkg_root=$scratch/dpkg-root
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates" \
  "$dpkg_root/etc/systemd/system"
touch "$dpkg_root/var/lib/dpkg/status"
in_dpkg_root() {  # in_dpkg_root DPKG_ARGUMENTS...
  dpkg --root="$dpkg_root" --force-script-chrootless --force-depends "$@" >>"$scratch/dpkg.log" 2>&1
}
enabled_links() { find "$dpkg_root/etc/systemd" -type l -name 'glyphtangle-*' | wc -l; }
check "dpkg installs the .deb in a scratch root" in_dpkg_root --install "$deb"
systemctl --root="$dpkg_root" enable "glyphtangle-maint@$instance.timer" \
  "glyphtangle-bulletin@$instance.timer" "glyphtangle-bulletin@$instance.path" >/dev/null 2>&1
check "an enabled instance has its three links, the path unit's in paths.target.wants" \
  test "$(enabled_links)" -eq 3 -a \
  -L "$dpkg_root/etc/systemd/system/paths.target.wants/glyphtangle-bulletin@$instance.path"
check "dpkg removes the package" in_dpkg_root --remove glyphtangle-tools
check "the removal keeps the links" test "$(enabled_links)" -eq 3
check "dpkg purges the package" in_dpkg_root --purge glyphtangle-tools
check "the purge leaves no link of any instance" test "$(enabled_links)" -eq 0

# The scripts' branches for a running systemd, in a private mount namespace whose /run says that
# systemd runs and whose /etc/systemd/system is a scratch one, with systemctl and the Debian
# helpers replaced by stand-ins that note their arguments.
control=$scratch/control
stubs=$scratch/stubs
dpkg-deb --control "$deb" "$control"
mkdir -p "$stubs"
for command in systemctl deb-systemd-invoke deb-systemd-helper; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$command" "$scratch/calls.log" >"$stubs/$command"
  chmod +x "$stubs/$command"
done
if unshare --mount true 2>/dev/null && [ -d /etc/systemd/system ]; then
  unshare --mount sh -c 'mount -t tmpfs tmpfs /run && mkdir -p /run/systemd/system &&
    mount -t tmpfs tmpfs /etc/systemd/system && mkdir /etc/systemd/system/timers.target.wants \
      /etc/systemd/system/paths.target.wants &&
    ln -s /usr/lib/systemd/system/glyphtangle-maint@.timer \
      /etc/systemd/system/timers.target.wants/glyphtangle-maint@srv-gt.timer &&
    ln -s /usr/lib/systemd/system/glyphtangle-bulletin@.path \
      /etc/systemd/system/paths.target.wants/glyphtangle-bulletin@srv-gt.path &&
    PATH=$1:$PATH && export PATH && "$2/postinst" configure && "$2/prerm" remove &&
    "$2/postrm" remove && "$2/postrm" purge &&
    find /etc/systemd/system -type l >"$3"' sh "$stubs" "$control" "$scratch/left.links"
  check "with systemd running, the removal stops every instance, path units and timers first" \
    grep -qx "deb-systemd-invoke stop glyphtangle-bulletin@\*.path glyphtangle-bulletin@\*.timer glyphtangle-maint@\*.timer glyphtangle-bulletin@\*.service glyphtangle-maint@\*.service" "$scratch/calls.log"
  check "with systemd running, installation, removal and purge each reload it" \
    test "$(grep -cx 'systemctl --system daemon-reload' "$scratch/calls.log")" -eq 3
  check "with systemd running, the purge leaves no link" test ! -s "$scratch/left.links"
else
  echo "skipped: the scripts' branches for a running systemd need unshare --mount" >&2
fi

echo "install check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
