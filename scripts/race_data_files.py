#!/usr/bin/python3
"""Runs maint beside another program that replaces hiscore.dat or player.dat by unlink + rename.

For each of the two data files in turn, maint runs RUNS times in a game directory of its own on a
real file system, and another program replaces that file while it runs: it writes its own file
under another name, removes the data file and renames its own into place, so that for a moment
there is no file of that name at all. The moment moves through the run from one run to the next,
from maint's start to a little past its end (a clean run is timed first). After each run every
file must be whole: old, as maint writes it, or as the other program wrote it (and maint may have
closed the period of the other program's roster, or recorded its leader in the other program's
hiscore.dat); never cut, never half, never missing. It prints the runs, how they ended and the
files that were not whole.

Usage: scripts/race_data_files.py [--runs N] [--bin DIR] [--work DIR]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROSTER = b"3\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\nCy\r\nx\r\n5\r\n"
HIGH_SCORES = b"Eve\r\n 900 \r\nOld\r\n 10 \r\n"
NEW_HIGH_SCORES = b"Eve\r\n 900 \r\nAnn\r\n 70 \r\n"
EMPTIED = b" 0 \r\n"
THEIR_HIGH_SCORES = b"Zed\r\n 1 \r\nOld\r\n 10 \r\n"
THEIR_ROSTER = b"1\r\nZoe\r\nx\r\n99\r\n"
# What each file may end as when the other program replaces hiscore.dat, or player.dat.
WHOLE = {
    "hiscore.dat": {
        "hiscore.dat": {HIGH_SCORES, NEW_HIGH_SCORES, THEIR_HIGH_SCORES,
                        b"Zed\r\n 1 \r\nAnn\r\n 70 \r\n"},
        "player.dat": {ROSTER, EMPTIED},
    },
    "player.dat": {
        "hiscore.dat": {HIGH_SCORES, NEW_HIGH_SCORES, b"Eve\r\n 900 \r\nZoe\r\n 99 \r\n"},
        "player.dat": {ROSTER, THEIR_ROSTER, EMPTIED},
    },
}
THEIRS = {"hiscore.dat": THEIR_HIGH_SCORES, "player.dat": THEIR_ROSTER}


def lay_out(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    for name, data in (("hiscore.dat", HIGH_SCORES), ("player.dat", ROSTER)):
        with open(os.path.join(directory, name), "wb") as out:
            out.write(data)


def replace(directory, name):
    """The other program's replacement: its own file under another name, the old name removed,
    its file renamed into place."""
    staged = os.path.join(directory, "other.tmp")
    with open(staged, "wb") as out:
        out.write(THEIRS[name])
    os.unlink(os.path.join(directory, name))
    os.rename(staged, os.path.join(directory, name))


def read(path):
    try:
        with open(path, "rb") as handle:
            return handle.read()
    except OSError:
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=1000, help="runs for each data file")
    parser.add_argument("--bin", help="the programs' directory (default build/release/bin)")
    parser.add_argument("--work", help="a folder on a real file system (default: under build/)")
    options = parser.parse_args()
    repository = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    maint = os.path.join(os.path.abspath(options.bin or os.path.join(repository, "build",
                                                                        "release", "bin")),
                         "maint")
    work = tempfile.mkdtemp(prefix="race_files_",
                            dir=options.work or os.path.join(repository, "build"))
    game = os.path.join(work, "game")

    # How long a run takes, from its start to its end as this script sees them.
    durations = []
    for _ in range(20):
        lay_out(game)
        start = time.perf_counter()
        subprocess.run([maint], cwd=game, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=False)
        durations.append(time.perf_counter() - start)
    duration = sorted(durations)[len(durations) // 2]

    faults = 0
    for name in ("hiscore.dat", "player.dat"):
        statuses = {}
        torn = []
        for run in range(options.runs):
            lay_out(game)
            moment = duration * 1.2 * run / options.runs
            process = subprocess.Popen([maint], cwd=game, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(moment)
            replace(game, name)
            status = process.wait()
            statuses[status] = statuses.get(status, 0) + 1
            for file, whole in WHOLE[name].items():
                if read(os.path.join(game, file)) not in whole:
                    torn.append(f"run {run}: {file} {read(os.path.join(game, file))!r}")
            # maint writes hiscore.dat before it empties the roster; the other program's
            # hiscore.dat may come after both.
            if read(os.path.join(game, "player.dat")) == EMPTIED and \
                    read(os.path.join(game, "hiscore.dat")) == HIGH_SCORES:
                torn.append(f"run {run}: player.dat emptied before its leader went in")
        ended = ", ".join(f"{count} ended {status}" for status, count in sorted(statuses.items()))
        print(f"{name:11} replaced by unlink + rename, {options.runs} runs of maint "
              f"({duration * 1000:.1f} ms each): {ended}; {len(torn)} files not whole")
        for fault in torn[:10]:
            print("   ", fault)
        faults += len(torn)
    shutil.rmtree(work, ignore_errors=True)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
