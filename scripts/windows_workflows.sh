#!/usr/bin/env bash
# Runs the Windows workflow (cmake --workflow --preset windows: the cross build, its tests under
# Wine, the ZIP package) RUNS times in a row, each in a fresh clone of this repository's HEAD,
# where nobody started a Wine server first, while a release build of another clone runs over and
# over beside it to keep the processors busy. Prints one line per run: its exit status, how long
# it took, ctest's count and the load average; exits 1 when any run failed, and keeps the clone
# and log of a failed run.
#
# Usage: scripts/windows_workflows.sh [RUNS]
#   RUNS  workflows (default 10)
# Environment: GT_WORKFLOWS_DIR, where the clones and logs go (default build/windows_workflows);
#   GT_WORKFLOW_JOBS, the build jobs of each workflow (default 8); GT_LOAD_JOBS, those of the
#   release build beside it, run under nice (default 6).
set -uo pipefail
case ${1:-} in
  -h | --help)
    sed -n '2,/^set -uo/{/^set -uo/d;s/^# \{0,1\}//;p}' "$0"
    exit 0
    ;;
  '' | *[!0-9]*) [ -z "${1:-}" ] || { echo "windows_workflows.sh: RUNS must be a number" >&2; exit 2; } ;;
esac
cd "$(dirname "$0")/.."
repo=$PWD
runs=${1:-10}
base=${GT_WORKFLOWS_DIR:-$repo/build/windows_workflows}
jobs=${GT_WORKFLOW_JOBS:-8}
load_jobs=${GT_LOAD_JOBS:-6}

rm -rf "$base"
mkdir -p "$base"
git clone -q "$repo" "$base/load"
(
  cd "$base/load" && cmake --preset release >/dev/null 2>&1
  while [ ! -f "$base/stop" ]; do
    nice -n 19 cmake --build --preset release --clean-first -j"$load_jobs" >/dev/null 2>&1 || true
  done
) &
loader=$!
trap 'touch "$base/stop"; wait "$loader"; rm -rf "$base/load"' EXIT
sleep 20  # the release build under way first

echo "Windows workflow: $runs runs of $(git -C "$repo" rev-parse --short HEAD) beside a release build (-j$load_jobs)"
failed=0
for ((i = 1; i <= runs; i++)); do
  clone=$base/clone$i
  git clone -q "$repo" "$clone"
  start=$(date +%s)
  (cd "$clone" && CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset windows) \
    >"$base/workflow$i.log" 2>&1
  status=$?
  end=$(date +%s)
  count=$(grep -o '[0-9]* tests failed out of [0-9]*' "$base/workflow$i.log" | tail -n 1)
  echo "run $i: exit $status, $((end - start)) s, ${count:-no test count}, load $(cut -d' ' -f1-3 /proc/loadavg)"
  if ((status == 0)); then
    rm -rf "$clone"
  else
    failed=1
  fi
done
exit "$failed"
