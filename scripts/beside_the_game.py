#!/usr/bin/env python3
"""Runs gtbull and maint in loops beside a simulated game on a real game directory.

The simulated game adds one player at a time, the way the game does: it opens player.dat with
truncation and writes the whole roster back in 512-byte blocks. It keeps the roster in memory and
reads the file again only when it has changed since its own last write. Every player has a
score above all before it, so the leader that a maint run records names the game's write that it
read, and from that the players it closed out. At the end the script prints how many players
were added, closed out, lost (neither closed out nor in the roster) and put back (closed out,
then in a roster again), and the runs of each program that failed, by exit status.

    scripts/beside_the_game.py --bin build/release/bin --pace-ms 2.7 --seconds 30
"""

import argparse
import collections
import os
import shutil
import subprocess
import sys
import multiprocessing
import tempfile
import time

BLOCK = 512
NOTE = "x" * 60  # a note of a realistic length, so that rosters span several blocks


def roster_bytes(players):
    lines = [" %d " % len(players)]
    for number in players:
        lines += ["P%d" % number, NOTE, " %d " % number]
    return "".join(line + "\r\n" for line in lines).encode()


def read_roster(path):
    with open(path, "rb") as file:
        fields = file.read().decode().split("\r\n")
    count = int(fields[0])
    return [int(fields[1 + 3 * k][1:]) for k in range(count)]


def stamp_of(path):
    status = os.stat(path)
    return status.st_ino, status.st_size, status.st_mtime_ns


class Game:
    def __init__(self, directory, pace, block_pause):
        self.path = os.path.join(directory, "player.dat")
        self.pace = pace
        self.block_pause = block_pause
        self.added = 0
        self.written = {}  # the newest player of each write -> the roster it wrote
        self.writing_seconds = 0.0
        self.players = []
        self.stamp = None

    def add_player(self):
        # Like a game that keeps its roster in memory, it reads the file again only when someone
        # else has written it since its own last write.
        # It looks again just before it writes, so that only microseconds lie between the look and
        # the write, as in a game that writes what it has just read.
        while True:
            stamp = stamp_of(self.path)
            if stamp != self.stamp:
                self.players = read_roster(self.path)
                self.stamp = stamp
            players = self.players + [self.added + 1]
            data = roster_bytes(players)
            if stamp_of(self.path) == stamp:
                break
        self.added += 1
        self.written[self.added] = players
        started = time.perf_counter()
        fd = os.open(self.path, os.O_WRONLY | os.O_TRUNC)
        for offset in range(0, len(data), BLOCK):
            if offset and self.block_pause:
                time.sleep(self.block_pause)
            os.write(fd, data[offset:offset + BLOCK])
        status = os.fstat(fd)  # of the file written, whatever its name leads to by now
        os.close(fd)
        self.writing_seconds += time.perf_counter() - started
        self.players = players
        self.stamp = status.st_ino, status.st_size, status.st_mtime_ns

    def run(self, seconds, stop):
        start = time.perf_counter()
        step = 0
        while time.perf_counter() - start < seconds:
            self.add_player()
            step += 1
            delay = start + step * self.pace - time.perf_counter()
            if delay > 0:
                time.sleep(delay)
        stop.set()
        return time.perf_counter() - start


def program_loop(command, directory, stop, results):
    """Runs `command` until `stop`; for maint, notes the leader after each successful run."""
    statuses = collections.Counter()
    leaders = []  # the newest player of the roster that each successful maint run emptied
    while not stop.is_set():
        status = subprocess.run(command, cwd=directory, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT).returncode
        statuses[status] += 1
        if status == 0 and command[0].endswith("maint"):
            with open(os.path.join(directory, "hiscore.dat"), "rb") as file:
                name = file.read().decode().split("\r\n")[2]
            leaders.append(int(name[1:]) if name else None)
    results.put((command[0], statuses, leaders))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/release/bin",
                        help="the directory with gtbull, maint and gtinit")
    parser.add_argument("--pace-ms", type=float, default=21.0,
                        help="milliseconds from one write of the game to the next")
    parser.add_argument("--block-ms", type=float, default=0.0,
                        help="the game's pause between two blocks of one write")
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--dir", default=".",
                        help="where the scratch game directory is made (a real file system)")
    args = parser.parse_args()

    programs = os.path.abspath(args.bin)
    directory = tempfile.mkdtemp(prefix="gt-game-", dir=args.dir)
    try:
        subprocess.run([os.path.join(programs, "gtinit")], cwd=directory, check=True)
        with open(os.path.join(directory, "gtbull.cfg"), "wb") as config:
            config.write(b"Game\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\nbulletin.ans\r\nbulletin.txt\r\n")

        game = Game(directory, args.pace_ms / 1000, args.block_ms / 1000)
        # The loops run in processes of their own, so that nothing of theirs holds up the game.
        stop = multiprocessing.Event()
        results = multiprocessing.Queue()
        loops = [
            multiprocessing.Process(target=program_loop,
                                    args=([os.path.join(programs, "gtbull"), "gtbull.cfg"],
                                          directory, stop, results)),
            multiprocessing.Process(target=program_loop,
                                    args=([os.path.join(programs, "maint")], directory, stop,
                                          results)),
        ]
        for loop in loops:
            loop.start()
        elapsed = game.run(args.seconds, stop)
        finished = {}
        for _ in loops:
            program, statuses, leaders = results.get()
            finished[os.path.basename(program)] = (statuses, leaders)
        for loop in loops:
            loop.join()
        gtbull_statuses = finished["gtbull"][0]
        maint_statuses, leaders = finished["maint"]

        closings = collections.Counter()
        for leader in leaders:
            if leader is not None:
                closings.update(game.written[leader])
        remaining = set(read_roster(game.path))
        closed_out = set(closings)
        lost = set(range(1, game.added + 1)) - closed_out - remaining
        put_back = {p for p in closed_out if closings[p] > 1 or p in remaining}

        def failures(statuses):
            failed = {status: n for status, n in sorted(statuses.items()) if status != 0}
            text = ", ".join("%d with %d" % (n, status) for status, n in failed.items())
            return "%d of %d%s" % (sum(failed.values()), sum(statuses.values()),
                                   " (" + text + ")" if text else "")

        print("game: a write every %.1f ms for %.0f s, roster mid-write %.1f%% of the time"
              % (args.pace_ms, elapsed, 100 * game.writing_seconds / elapsed))
        print("players added       %d" % game.added)
        print("closed out          %d" % len(closed_out))
        print("lost                %d" % len(lost))
        print("put back            %d" % len(put_back))
        print("gtbull runs failed  %s" % failures(gtbull_statuses))
        print("maint runs failed   %s" % failures(maint_statuses))
        return 0
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
