#!/usr/bin/python3
"""Runs root's gtbull and maint beside another user who swaps a directory for a link in a loop.

Root's game directory (root's alone) holds sub/, which belongs to nobody, and sub/x/, a folder of
root's alone where the bulletins and the archive go. Beside it, /other (in the scratch folder) is
another folder of root's alone, holding a file that only root may read. A process running as
nobody swaps sub/x with a link of its own, sub/link -> other, in one step
(renameat2 RENAME_EXCHANGE) as fast as it can, while root runs gtbull and maint --archive one
after the other. A run either finds x (root's, judged, and writes there whatever happens to the
name afterwards) or finds nobody's link (refused with 70). After all runs:
  - nothing was written in the other folder (no file created, changed, or its mode changed);
  - no temporary file (.gt~...) was left there;
and it prints how many runs wrote, how many were refused, and those counts.

Usage: scripts/race_directory_swap.py [--runs N] [--bin DIR] [--work DIR]
(root only; the programs must be built: build/release/bin by default)
"""

import argparse
import ctypes
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile

AT_FDCWD = -100
RENAME_EXCHANGE = 2
ROSTER = "3\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\nCy\r\nx\r\n5\r\n"
HIGH_SCORES = "Eve\r\n 900 \r\nOld\r\n 10 \r\n"
CONFIGURATION = ("Race\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\nsub\\x\\bulletin.ans\r\n"
                 "sub\\x\\bulletin.txt\r\n")


def write(path, text, mode=0o644):
    with open(path, "wb") as out:
        out.write(text.encode("latin-1"))
    os.chmod(path, mode)


def look(folder):
    """Every entry of the folder with its bytes and mode."""
    found = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        info = os.lstat(path)
        with open(path, "rb") as handle:
            found[name] = (handle.read(), info.st_mode, info.st_ino)
    return found


def swapper(sub, uid, gid):
    """Becomes nobody and swaps sub/x with sub/link until it is killed."""
    pid = os.fork()
    if pid:
        return pid
    try:
        os.setgid(gid)
        os.setuid(uid)
        libc = ctypes.CDLL(None, use_errno=True)
        first = os.path.join(sub, "x").encode()
        second = os.path.join(sub, "link").encode()
        while True:
            libc.renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE)
    finally:
        os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=1000, help="runs of each program")
    parser.add_argument("--bin", help="the programs' directory (default build/release/bin)")
    parser.add_argument("--work", help="the scratch folder (default: a new one under /tmp)")
    options = parser.parse_args()
    if os.geteuid() != 0:
        print("race_directory_swap: skipped, it runs the programs as root beside nobody")
        return 0
    repository = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    bin_dir = os.path.abspath(options.bin or os.path.join(repository, "build", "release", "bin"))
    nobody = pwd.getpwnam("nobody")
    work = tempfile.mkdtemp(prefix="race_swap_", dir=options.work)
    os.chmod(work, 0o755)
    game = os.path.join(work, "game")
    sub = os.path.join(game, "sub")
    other = os.path.join(work, "other")
    os.makedirs(os.path.join(sub, "x"))
    os.makedirs(other)
    os.chmod(game, 0o755)
    os.chown(sub, nobody.pw_uid, nobody.pw_gid)
    os.chmod(os.path.join(sub, "x"), 0o700)
    os.chmod(other, 0o700)
    write(os.path.join(other, "secret.dat"), "root's secret\r\n", 0o600)
    os.symlink(other, os.path.join(sub, "link"))
    os.lchown(os.path.join(sub, "link"), nobody.pw_uid, nobody.pw_gid)
    write(os.path.join(game, "gtbull.cfg"), CONFIGURATION)
    before = look(other)

    pid = swapper(sub, nobody.pw_uid, nobody.pw_gid)
    statuses = {}
    try:
        for run in range(options.runs):
            write(os.path.join(game, "player.dat"), ROSTER)
            write(os.path.join(game, "hiscore.dat"), HIGH_SCORES)
            for program, arguments in (("gtbull", ["gtbull.cfg"]),
                                       ("maint", ["--archive", "sub/x"])):
                done = subprocess.run([os.path.join(bin_dir, program)] + arguments, cwd=game,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, check=False)
                key = (program, done.returncode)
                statuses[key] = statuses.get(key, 0) + 1
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)

    after = look(other)
    escapes = sorted(name for name in set(before) | set(after)
                     if name not in before or name not in after or before[name] != after[name])
    temporaries = [name for name in after if name.startswith(".gt~")]
    modes = [name for name in before if name in after and before[name][1] != after[name][1]]
    for program in ("gtbull", "maint"):
        counts = ", ".join(f"{count} ended {status}"
                           for (name, status), count in sorted(statuses.items())
                           if name == program)
        print(f"{program:7} {options.runs} runs: {counts}")
    print(f"the other folder: {len(escapes)} writes outside, {len(temporaries)} temporaries "
          f"left there, {len(modes)} modes changed")
    for name in escapes[:10]:
        print("   ", name)
    shutil.rmtree(work, ignore_errors=True)
    return 1 if escapes or temporaries or modes else 0


if __name__ == "__main__":
    sys.exit(main())
