#!/usr/bin/env python3
"""Whole runs of gtbull and maint against cat reading the same roster, and their peak memory.

Each pair of runs (program, then cat) is timed from spawn to exit; the figure is the median of
the pairwise ratios, so that a slow moment of the machine weighs on both sides of a pair, with
their spread beside it (the 25th to the 75th percentile). Where the
program replaces the roster (maint), the game files are restored from kept copies before each run
of either side, so that both read a roster written just before.

Usage: bench/whole_runs.py [--bin DIR]... [--runs N] [--dir DIR]... [--cpu N] [--empty-environment]
                           [--floor]
  --bin   the directory of gtbull and maint (default: build/release/bin, built if missing). Given
          more than once, the programs of each directory are timed in the same pairs, one after
          the other, each beside a cat run of its own: builds compared side by side in one run
  --runs  pairs per figure (default 41)
  --dir   where the game directories go, one figure each (default: /dev/shm and the build tree)
  --maint-entries  the larger maint roster (default 1,000,000)
  --cpu   run every program on this one processor, so that neither side of a pair moves between
          processors (default: wherever the system puts them)
  --empty-environment  run both sides with PATH alone in their environment. `cat` reads the
          locale's files at start when LANG or LC_* name one, which takes longer than a run of a
          program on a small file; without them its start is shorter, and the ratios grow.
  --floor  also time the maint_floor of each --bin directory (built by the bench preset: maint
          with the roster's fields left unread) against cat on the same rosters: the share of a
          maint run that reading and replacing its files takes, whatever the field reading costs;
          and on a roster of 3 entries, gtbull against gtbull_floor (its system calls alone,
          written straight) and maint against maint_floor, each pair side by side
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST = "Ann Bob Carla Dmitri Eve Farah Gus Hana Ivan Jo Kenji Lucia Mo Nadia Olu Priya".split()
LAST = "Okafor Lindqvist Watanabe Moreau Kaya Fernandez Solberg Natarajan Renn O'Brien".split()
CONFIG = b"Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\nbulletin.ans\r\nbulletin.txt\r\n"
HISCORE = b"Eve\r\n 900 \r\nOld\r\n 10 \r\n"


def roster(entries):
    """The game's own form: one field per line, CR LF, scores with a sign position and a
    trailing blank, many of them tied, a few with decimals."""
    rng = random.Random(1)
    lines = [b" %d \r\n" % entries]
    for k in range(1, entries + 1):
        name = "%s %s %d" % (FIRST[k % 16], LAST[(k // 16) % 10], k)
        score = rng.randrange(-500, 19500)
        text = "%d" % score if k % 8 else "%.1f" % (score + 0.5)
        text = text if text.startswith("-") else " " + text
        lines.append(("%s\r\nlvl %d\r\n%s \r\n" % (name, 1 + k % 9, text)).encode())
    return b"".join(lines)


ENVIRONMENT = os.environ


def spawn(argv):
    """Wall time of one run in seconds."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, ENVIRONMENT,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, _ = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s exited with %d" % (argv, os.waitstatus_to_exitcode(status)))
    return elapsed


def peak_memory(argv, before=None):
    """Peak resident memory of a run in KiB, as /usr/bin/time reports it: the child of a small
    process, so that little memory comes in before the program starts."""
    if before:
        before()
    run = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, check=True, text=True, env=ENVIRONMENT)
    return int(run.stderr.split()[-1])


def pairs(programs, reference, runs, before=None):
    """For each program, the medians of its pairs with the reference and its peak memory."""
    ratios = [[] for _ in programs]
    times = [[] for _ in programs]
    refs = [[] for _ in programs]
    for i in range(runs + 3):
        for p, program in enumerate(programs):
            if before:
                before()
            t = spawn(program)
            if before:
                before()
            r = spawn(reference)
            if i < 3:
                continue  # warm-up
            ratios[p].append(t / r)
            times[p].append(t)
            refs[p].append(r)
    return [(statistics.median(ratios[p]), quartiles(ratios[p]), statistics.median(times[p]),
             statistics.median(refs[p]), max(peak_memory(program, before) for _ in range(3)))
            for p, program in enumerate(programs)]


def paired(program, reference, runs, before):
    """The median ratio of program to reference over pairs, with its quartiles, as text."""
    ratios = []
    for i in range(runs + 3):
        before()
        t = spawn(program)
        before()
        r = spawn(reference)
        if i >= 3:
            ratios.append(t / r)
    low, high = quartiles(ratios)
    return "%.2f (%.2f to %.2f)" % (statistics.median(ratios), low, high)


def quartiles(values):
    """The 25th and 75th percentiles: the spread of the pairs' ratios beside their median."""
    if len(values) < 2:
        return values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def row(run, where, figures):
    ratio, (low, high), t, r, peak = figures
    print("| %s | %s | %.2f ms | %.2f ms | %.2f (%.2f to %.2f) | %.1f MiB |"
          % (run, where, t * 1e3, r * 1e3, ratio, low, high, peak / 1024))


def rows(run, where, builds, figures):
    for build, build_figures in zip(builds, figures):
        row(run if len(builds) == 1 else "%s, %s" % (run, build), where, build_figures)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", action="append")
    parser.add_argument("--runs", type=int, default=41)
    parser.add_argument("--dir", action="append")
    parser.add_argument("--maint-entries", type=int, default=1_000_000)
    parser.add_argument("--cpu", type=int)
    parser.add_argument("--empty-environment", action="store_true")
    parser.add_argument("--floor", action="store_true")
    args = parser.parse_args()
    if args.empty_environment:
        global ENVIRONMENT
        ENVIRONMENT = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})  # the programs started inherit it
    builds = args.bin or [os.path.join(REPO, "build", "release", "bin")]
    program = lambda name: [os.path.abspath(os.path.join(build, name)) for build in builds]
    gtbull, maint, floor = program("gtbull"), program("maint"), program("maint_floor")
    gtbull_floor = program("gtbull_floor")
    if not args.bin and not all(os.access(p, os.X_OK) for p in gtbull + maint):
        subprocess.run(["cmake", "--preset", "release", "-S", REPO], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", os.path.join(REPO, "build", "release"), "--target",
                        "gtbull", "maint"], check=True, stdout=subprocess.DEVNULL)
    for path in gtbull + maint + (floor + gtbull_floor if args.floor else []):
        if not os.access(path, os.X_OK):
            sys.exit("%s: no such program (cmake --preset bench && cmake --build --preset bench)"
                     % path)
    cat = shutil.which("cat")
    places = args.dir or ["/dev/shm", os.path.join(REPO, "build")]

    print("| Run | where | program | cat | ratio (quartiles) | peak memory |")
    print("|---|---|---:|---:|---:|---:|")
    for place in places:
        kind = subprocess.run(["stat", "-f", "-c", "%T", place], capture_output=True,
                              text=True).stdout.strip()
        shown = "build tree" if place == os.path.join(REPO, "build") else place
        where = "%s (%s)" % (shown, kind)
        work = tempfile.mkdtemp(prefix="gtbench.", dir=place)
        try:
            os.chdir(work)
            with open("bench.cfg", "wb") as f:
                f.write(CONFIG)
            # gtbull leaves the roster as it is: both sides read the same file, written once.
            data = roster(16382)
            with open("player.dat", "wb") as f:
                f.write(data)
            rows("gtbull, 16,382 entries (%d KB)" % (len(data) // 1000), where, builds,
                 pairs([[p, "bench.cfg"] for p in gtbull], [cat, "player.dat"], args.runs))

            def restore():
                shutil.copyfile("roster.dat", "player.dat")
                with open("hiscore.dat", "wb") as f:
                    f.write(HISCORE)

            peaks = {}
            for entries in (10_000, args.maint_entries):
                data = roster(entries)
                with open("roster.dat", "wb") as f:
                    f.write(data)
                figures = pairs([[p] for p in maint], [cat, "player.dat"], args.runs, restore)
                peaks[entries] = [f[4] for f in figures]
                rows("maint, %s entries (%d MB)" % (format(entries, ","), len(data) // 1_000_000),
                     where, builds, figures)
                if args.floor:
                    rows("maint_floor, %s entries" % format(entries, ","), where, builds,
                         pairs([[p] for p in floor], [cat, "player.dat"], args.runs, restore))
            for b, build in enumerate(builds):
                shown_build = "" if len(builds) == 1 else ", " + build
                print("| maint peak memory, %s against 10,000 entries%s | %s | | | | %+d KiB |"
                      % (format(args.maint_entries, ","), shown_build, where,
                         peaks[args.maint_entries][b] - peaks[10_000][b]))
            if args.floor:
                # The smallest game: what a run costs beyond its system calls.
                with open("roster.dat", "wb") as f:
                    f.write(roster(3))
                restore()
                for b, build in enumerate(builds):
                    shown = "" if len(builds) == 1 else ", " + build
                    print("| gtbull against gtbull_floor, 3 entries%s | %s | %s |"
                          % (shown, where, paired(gtbull[b:b + 1] + ["bench.cfg"],
                                                  gtbull_floor[b:b + 1] + ["bench.cfg"],
                                                  args.runs, restore)))
                    print("| maint against maint_floor, 3 entries%s | %s | %s |"
                          % (shown, where, paired(maint[b:b + 1], floor[b:b + 1], args.runs,
                                                  restore)))
        finally:
            os.chdir(REPO)
            shutil.rmtree(work)


if __name__ == "__main__":
    main()
