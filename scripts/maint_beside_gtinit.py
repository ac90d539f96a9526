#!/usr/bin/env python3
"""Runs maint and gtinit at once on one game directory, PAIRS times, and checks each outcome.

Each pair has a game directory of its own, with a period under way (a leader in the roster and an
all-time entry in hiscore.dat). One program of the pair is slowed: it runs under strace, every
openat it makes held up by DELAY microseconds, so that its run lasts long enough for the other to
start in the middle of it; the other starts at a random moment of that run. By turns maint and
gtinit are the slowed one. The pairs run side by side, as fast as they can be started.

Afterwards both runs must have succeeded, left no other file behind, and left hiscore.dat and
player.dat as one of the two orders of the runs leaves them: gtinit then maint, or maint then
gtinit. The script prints the pairs that ended in each order and those that ended otherwise, with
their files, and exits 1 when there is one.

    scripts/maint_beside_gtinit.py --bin build/release/bin
"""

import argparse
import collections
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HIGH_SCORES = b"Eve\r\n 900 \r\nOld\r\n 10 \r\n"
ROSTER = b"2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n"
EMPTY_ROSTER = b" 0 \r\n"
# What each order of the two runs leaves: gtinit's blank file, or maint's close-out of it.
ORDERS = {
    "maint, then gtinit": (b" \r\n 0 \r\n \r\n 0 \r\n", EMPTY_ROSTER),
    "gtinit, then maint": (b"\r\n 0 \r\n\r\n 0 \r\n", EMPTY_ROSTER),
}


def read(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except FileNotFoundError:
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/release/bin", help="where maint and gtinit are")
    parser.add_argument("--pairs", type=int, default=150)
    parser.add_argument("--delay", type=int, default=20000,
                        help="microseconds that each openat of the slowed run is held up")
    parser.add_argument("--dir", default=None, help="where the game directories are made")
    parser.add_argument("--seed", type=int, default=None)
    arguments = parser.parse_args()
    if shutil.which("strace") is None:
        sys.exit("maint_beside_gtinit.py: needs strace (apt-get install strace)")
    seed = arguments.seed if arguments.seed is not None else random.randrange(1 << 16)
    chance = random.Random(seed)
    programs = {name: os.path.abspath(os.path.join(arguments.bin, name))
                for name in ("maint", "gtinit")}
    slowing = ["strace", "-f", "-qq", "-o", "/dev/null",
               "-e", "inject=openat:delay_enter=%d" % arguments.delay]
    # A slowed run makes about a dozen openat calls; the other starts anywhere within them.
    latest_start = 12 * arguments.delay / 1e6

    scratch = tempfile.mkdtemp(prefix="gt-pairs-", dir=arguments.dir)
    try:
        pairs = []
        for number in range(arguments.pairs):
            directory = os.path.join(scratch, "game%d" % number)
            os.mkdir(directory)
            with open(os.path.join(directory, "hiscore.dat"), "wb") as file:
                file.write(HIGH_SCORES)
            with open(os.path.join(directory, "player.dat"), "wb") as file:
                file.write(ROSTER)
            slowed, other = ("maint", "gtinit") if number % 2 == 0 else ("gtinit", "maint")
            pairs.append((directory, slowed, other, chance.uniform(0, latest_start)))

        # Each pair's other run starts at its offset from the start of the pair's slowed run; the
        # slowed runs start one after the other, between the starts that are due.
        started = time.monotonic()
        runs = []  # [slowed run, other run, the other's program, directory, when it is due, slowed]
        waiting = list(pairs)
        while waiting or any(run[1] is None for run in runs):
            if waiting:
                directory, slowed, other, offset = waiting.pop(0)
                runs.append([subprocess.Popen(slowing + [programs[slowed]], cwd=directory,
                                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE),
                             None, other, directory, time.monotonic() + offset, slowed])
            else:
                time.sleep(0.0002)
            now = time.monotonic()
            for run in runs:
                if run[1] is None and now >= run[4]:
                    run[1] = subprocess.Popen([programs[run[2]]], cwd=run[3],
                                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)

        outcomes = collections.Counter()
        wrong = []
        for slowed_run, other_run, other, directory, _, slowed in runs:
            statuses = {slowed: slowed_run.wait(), other: other_run.wait()}
            reports = slowed_run.stdout.read() + other_run.stdout.read()
            files = (read(os.path.join(directory, "hiscore.dat")),
                     read(os.path.join(directory, "player.dat")))
            left = sorted(set(os.listdir(directory)) - {"hiscore.dat", "player.dat"})
            order = next((name for name, state in ORDERS.items() if state == files), None)
            if order is None or left or any(statuses.values()):
                wrong.append((directory, slowed, statuses, files, left, reports))
            else:
                outcomes[order] += 1
        elapsed = time.monotonic() - started

        print("%d pairs (seed %d, openat held up %d us in the slowed run), %.1f s in all"
              % (arguments.pairs, seed, arguments.delay, elapsed))
        for name in ORDERS:
            print("  %-20s %d" % (name, outcomes[name]))
        print("  %-20s %d" % ("neither order", len(wrong)))
        for directory, slowed, statuses, files, left, reports in wrong[:5]:
            print("    %s (%s slowed): exit %s, hiscore.dat %r, player.dat %r, also %s %r"
                  % (os.path.basename(directory), slowed, statuses, files[0], files[1], left,
                     reports))
        return 1 if wrong else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
