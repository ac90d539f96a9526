#!/usr/bin/python3
"""Fails or kills every system call of real runs of maint, gtbull and gtinit, one at a time.

Each program runs once under strace in a scratch game directory on a real file system (under
build/, not a tmpfs) to find the system calls it makes and how often. Then, for each call name,
each error that applies to it and each N, a fresh copy of the directory is run under
`strace -f -o /dev/null -e inject=CALL:error=E:when=N`, and with --kill-every K every K-th call
also under `inject=CALL:signal=SIGKILL:when=N`. After each run it checks that
  - every file the program writes holds its old contents or its new ones, byte for byte (a torn
    file otherwise);
  - the exit status is the one the oracle below expects for that call and error (a wrong exit
    status otherwise; so is 0 where a file is not new);
  - no file was written in place (its inode kept) where a replacement was due, with exit 0, unless
    the failure was a refusal for lack of permission (a silent in-place write otherwise);
  - no temporary file (.gt~...) is left once the next clean run has completed (a leftover).
It prints one line per program: runs, silent in-place writes, wrong exit statuses, torn files,
leftovers, and exits 1 when any count but the runs is not 0.

With --full-disk (root only, with loop devices) it runs one more check: maint on a full 16 MB ext4
image of 1 KiB blocks and 128-byte inodes, whose hiscore.dat and player.dat carry two extended
attributes each, must end with 61 and leave both files byte for byte.

The oracle is the failure table of the programs, written here on its own from what each call is
for, so that the host's table is checked rather than copied:
  errno         EIO 57; ENOSPC, EDQUOT 61; EACCES, EPERM, ENOTSUP 75; EAGAIN 75 (70 at an open,
                where it is another process's lease); EINTR: the call is made again, so the run
                ends as a clean one (0, every file new and replaced).
  getcwd        68 whatever the error (the host cannot give the current directory).
  the look at the working directory before the first step (newfstatat of "."): 70.
  permission    EACCES or EPERM at fchown, fchmod or any *xattr call, or where the directory
                refuses the temporary file (its openat), and ENOTSUP at fsetxattr or fremovexattr:
                the file is written in place, exit 0 (allowed, not counted as silent).
  without it    calls whose failure the host does without, so 0 with every file new is right
                too: flock, getrandom, the sleeps, access, rt_sigaction, ioctl TCGETS (no
                terminal), the listing of the directory for dead writers' temporary files, the
                look at the old file and at the new one around the swap (maint's guard then
                decides), and the close of a descriptor that the host no longer needs (the old
                file's, the copy that held the lock, a listing's, the flags look's). ENOTSUP at
                an O_TMPFILE open or at renameat2, and at flistxattr, has a fallback (a named
                temporary file, a rename, no attributes to copy); FS_IOC_GETFLAGS refused for
                lack of permission or support counts as neither append-only nor immutable; the
                directory's own open for its sync refused for lack of permission leaves it
                unsynced.
Calls of the dynamic loader and the C library's start (everything before the first ioctl) and
the process calls (execve, brk, mmap, mprotect, munmap, arch_prctl, set_tid_address,
set_robust_list, rseq, prlimit64, exit_group, geteuid) are not failed.

Usage: scripts/strace_sweep.py [--programs maint,gtbull,gtinit] [--errors EIO,ENOSPC,...]
         [--kill-every K] [--bin DIR] [--work DIR] [--full-disk] [--only-full-disk]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ERRORS = ["EIO", "ENOSPC", "EDQUOT", "EACCES", "EPERM", "EINTR", "EAGAIN", "ENOTSUP", "ENOENT"]
TABLE = {"EIO": 57, "ENOSPC": 61, "EDQUOT": 61, "EACCES": 75, "EPERM": 75, "ENOTSUP": 75,
         "EAGAIN": 75}
NOT_FAILED = {"execve", "brk", "mmap", "mprotect", "munmap", "arch_prctl", "set_tid_address",
              "set_robust_list", "rseq", "prlimit64", "exit_group", "geteuid", "getuid",
              "getpid", "pread64"}
# The errors that a call can meet: EAGAIN only where it means something (another process's lease
# at the open of an existing file, so not at the creation of a new one; a non-blocking transfer,
# a lock held), ENOTSUP only where a file system may lack the call.
EAGAIN_CALLS = {"openat", "read", "write", "flock"}
ENOTSUP_CALLS = {"openat", "flistxattr", "fgetxattr", "fsetxattr", "fremovexattr", "fallocate",
                 "ioctl", "renameat2", "linkat", "fsync", "pwrite64"}
# ENOENT only where a name is looked for: the name lookups, opens and renames.
ENOENT_CALLS = {"openat", "newfstatat", "readlinkat", "renameat", "renameat2", "linkat",
                "unlinkat", "getcwd"}

ROSTER = "3\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\nCy\r\nx\r\n5\r\n"
HIGH_SCORES = "Eve\r\n 900 \r\nOld\r\n 10 \r\n"
CONFIGURATION = ("Sweep\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\nbulletin.ans\r\nbulletin.txt\r\n")
HISTORY = "closed,leader,score,players\r\n2026-01-05T04:00:00+01:00,Eve,900,4\r\n"
# maint's archive folder (--archive), and gtbull's page and JSON (--html, --json): native paths.
ARCHIVE = "arch"
SCENARIOS = {
    "maint": (["--archive", ARCHIVE],
              {"hiscore.dat": HIGH_SCORES, "player.dat": ROSTER, ARCHIVE + "/history.csv": HISTORY},
              ["hiscore.dat", "player.dat", ARCHIVE + "/history.csv"]),
    "gtbull": (["--html", "web/standings.html", "--json", "web/standings.json", "gtbull.cfg"],
               {"gtbull.cfg": CONFIGURATION, "player.dat": ROSTER,
                "bulletin.ans": "old ansi\r\n", "bulletin.txt": "old plain\r\n",
                "web/standings.html": "old page\r\n", "web/standings.json": "old json\r\n"},
               ["bulletin.ans", "bulletin.txt", "web/standings.html", "web/standings.json"]),
    "gtinit": ([], {"hiscore.dat": HIGH_SCORES, "player.dat": ROSTER},
               ["hiscore.dat", "player.dat"]),
}
LINE = re.compile(r"^\d+\s+([a-z0-9_]+)\((.*)\)\s+=\s+(.*)$")
# Run as root, the programs judge the working directory before the first step.
ROOT = os.geteuid() == 0


def lay_out(directory, files, attributes=True):
    os.makedirs(directory)
    for name, text in files.items():
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(text.encode("latin-1"))
        if attributes:
            for key, value in (("user.origin", b"game"), ("user.period", b"7")):
                try:
                    os.setxattr(path, key, value)
                except OSError:
                    pass


def read_files(directory, names):
    result = {}
    for name in names:
        path = os.path.join(directory, name)
        try:
            with open(path, "rb") as handle:
                result[name] = (handle.read(), os.stat(path).st_ino)
        except OSError:
            result[name] = (None, None)
    return result


def temporaries(directory):
    """The temporary files left in the game directory and the folders beside it."""
    return [os.path.relpath(os.path.join(folder, name), directory)
            for folder, _, names in os.walk(directory) for name in names if name.startswith(".gt~")]


# The page, the JSON and history.csv say when they were made: the times are left out of the
# comparison of a run's file with the clean run's.
TIME = re.compile(rb"\d{4}-\d\d-\d\d[T ]\d\d:\d\d:\d\d(?: UTC)?[+-]\d\d:\d\d")


def untimed(contents):
    return None if contents is None else TIME.sub(b"(time)", contents)


def archive_faults(directory, emptied):
    """What is wrong with maint's archive folder: a copy of the roster that is not whole, or an
    emptied roster whose copy is not there."""
    folder = os.path.join(directory, ARCHIVE)
    copies = [name for name in os.listdir(folder) if name.startswith("player-")]
    faults = []
    for name in copies:
        with open(os.path.join(folder, name), "rb") as handle:
            if handle.read() != ROSTER.encode("latin-1"):
                faults.append(f"{ARCHIVE}/{name} is not the whole roster")
    if emptied and not copies:
        faults.append("the roster emptied without its copy")
    return faults


def run(binary, arguments, directory, strace=None):
    command = [binary] + arguments
    if strace is not None:
        command = ["strace", "-f", "-qq"] + strace + ["--"] + command
    done = subprocess.run(command, cwd=directory, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    return done.returncode, done.stdout


class Call:
    """One system call of the clean run: its name, its number among the calls of that name, its
    arguments, and what the host uses it for."""

    def __init__(self, name, ordinal, arguments):
        self.name = name
        self.ordinal = ordinal
        self.arguments = arguments
        self.role = ""


def calls_of(trace, program):
    """The calls of a clean run after the C library's start, each given its role."""
    counts = {}
    calls = []
    started = False
    fds = {}  # descriptor -> the kind of what it is open on
    named = False  # a temporary file has been named and not yet put in place
    locked = False  # the directory's lock has been taken
    # gtbull compares the names of its options with the run's files between the configuration's
    # close and the roster's read, which begins where player.dat is looked up the second time: a
    # failure there only keeps the comparison from being made.
    names_phase = None if program == "gtbull" else False
    roster_lookups = 0
    lines = [LINE.match(text) for text in trace.splitlines()]
    lines = [match.groups() for match in lines if match]
    working_fd = None  # the working directory's descriptor
    judged = False  # root has judged it (its first status)
    lookups = []  # the last lookups of names: (descriptor, name, result)
    listing = ""  # what the listing under way on a held directory is for
    for index, (name, arguments, result) in enumerate(lines):
        counts[name] = counts.get(name, 0) + 1
        if name == "ioctl":
            started = True
        call = Call(name, counts[name], arguments)
        fd_match = re.match(r"(\d+)(,|$)", arguments)
        fd = int(fd_match.group(1)) if fd_match else None
        returned = result.split()[0]
        quoted = re.search(r'"([^"]*)"', arguments)
        path = quoted.group(1) if quoted else ""
        next_call = lines[index + 1] if index + 1 < len(lines) else ("", "", "")
        kind = fds.get(fd)
        # A host path that the path rules made once is not made again, so the working directory
        # is asked for once per path, names phase or not.
        if names_phase and name == "newfstatat" and path == "PLAYER.DAT":
            roster_lookups += 1
            names_phase = roster_lookups < 2
        if names_phase:
            call.role = "names-cwd" if name == "getcwd" else "names"
        if kind == "zone" and name != "openat":
            call.role = "zone"
        if name == "openat":
            new_kind = "input"
            if '"/etc/localtime"' in arguments:
                new_kind = call.role = call.role or "zone"
            elif "O_TMPFILE" in arguments or (".gt~" in path and "O_EXCL" in arguments):
                new_kind = "temporary"
                call.role = call.role or "temporary"
            elif "O_DIRECTORY" in arguments and arguments.startswith('AT_FDCWD, "."'):
                # The working directory, opened once: root judges it first (70 for any failure),
                # then the lock and the walks share it.
                new_kind = "dir"
                if not locked:
                    working_fd = int(returned) if returned.isdigit() else None
                call.role = call.role or ("start" if ROOT and not locked else
                                          "walk-retried" if locked else "lock")
                locked = True
            elif "O_DIRECTORY" in arguments and path == "." and "O_NOFOLLOW" not in arguments:
                # A listing: of the name lookup's rules after the exact and the lower-case name
                # were not there, or else of the temporary files of dead writers.
                previous = lookups[-2:]
                rules = (len(previous) == 2 and all(look[2] == "ENOENT" for look in previous)
                         and previous[0][0] == previous[1][0] == fd
                         and previous[0][1].lower() == previous[1][1] != previous[0][1])
                new_kind = "listing" if rules else "cleaning"
                call.role = call.role or new_kind
            elif "O_DIRECTORY" in arguments:
                new_kind = "dir"
                call.role = call.role or ("walk" if path == "/" else "walk-retried")
            elif "O_CREAT" in arguments:
                new_kind = "created"
                call.role = call.role or "create"
            elif "O_WRONLY" in arguments:
                new_kind = "old"
                call.role = call.role or "old"
            elif named or path.startswith(".gt~"):
                new_kind = "lock"
                call.role = call.role or "lock"
            else:
                call.role = call.role or "input"
            if returned.isdigit():
                fds[int(returned)] = new_kind
        elif name == "getcwd":
            # Asked once; the path rules need it (68), the walks only show it.
            call.role = call.role or "cwd"
        elif name == "newfstatat":
            if arguments.startswith('AT_FDCWD, "."'):
                call.role = call.role or "start"
            elif "AT_EMPTY_PATH" in arguments and ROOT and fd == working_fd and not judged:
                judged = True
                call.role = call.role or "start"
            elif "AT_EMPTY_PATH" in arguments:
                call.role = call.role or {"keeper": "guard", "zone": "zone", "cleaning": "cleaning",
                                          "lock": "lock"}.get(kind, "status")
            else:
                lookups.append((fd, path, "ENOENT" if "ENOENT" in result else "found"))
                guard = named or path.startswith(".gt~")
                call.role = call.role or ("guard" if guard else "lookup")
        elif name == "fcntl" and "F_DUPFD" in arguments:
            call.role = call.role or "duplicate"
            if returned.isdigit():
                fds[int(returned)] = "keeper"
        elif name in ("lseek", "getdents64") and kind == "dir":
            # A held directory listed on its own descriptor: for the name lookup's rules, or
            # for the temporary files of dead writers.
            if name == "lseek":
                previous = lookups[-2:]
                rules = (len(previous) == 2 and all(look[2] == "ENOENT" for look in previous)
                         and previous[0][0] == previous[1][0] == fd
                         and previous[0][1].lower() == previous[1][1] != previous[0][1])
                listing = "listing" if rules else "cleaning"
            call.role = call.role or listing
        elif name in ("fcntl", "getdents64"):
            call.role = call.role or kind or ""
        elif name == "close":
            call.role = call.role or "close-" + (fds.pop(fd, None) or "unknown")
            if started and names_phase is None and kind == "input":
                names_phase = True
        elif name == "linkat" and ".gt~" in arguments:
            named = True
        elif name in ("renameat", "renameat2", "unlinkat"):
            named = named and "RENAME_EXCHANGE" in arguments
        elif name == "ioctl":
            call.role = call.role or ("flags" if "FS_IOC_GETFLAGS" in arguments else "terminal")
        elif name == "fsync":
            call.role = call.role or ("sync" if kind == "dir" else "")
        if started and name not in NOT_FAILED:
            calls.append(call)
    return calls


ABSORBED = {"flock", "getrandom", "clock_nanosleep", "nanosleep", "access", "rt_sigaction"}
# The closes whose failure the host does without: of a file that a replacement has taken the
# place of, of the copy that held the lock, of a listing, of a lock's, of a directory at the end.
ABSORBED_CLOSES = {"close-old", "close-created", "close-keeper", "close-listing",
                   "close-cleaning", "close-lock", "close-dir", "close-zone"}
PERMISSION_CALLS = {"fchown", "fchmod", "flistxattr", "fgetxattr", "fsetxattr", "fremovexattr"}
# What a name that seems gone may end a run with: a file (53), a directory of its path (76), or
# what a step cannot do without (75).
ENOENT_STATUSES = {53, 76, 75}


def oracle(call, error):
    """(the exit statuses, whether 0 with every file new is right too, whether writing in place
    is allowed) for `call` failing with `error`."""
    name, role = call.name, call.role
    if error == "EINTR":
        return {0}, True, False
    if role in ("zone", "names", "cleaning", "guard"):
        return {0}, True, False
    # The working directory asked for in the names phase: for a path that the run uses later, the
    # path rules' answer stands (68); for one it does not, or for a walk, it is done again.
    if role == "names-cwd":
        return {68}, True, False
    if role == "cwd":
        return {68}, False, False
    if role == "start":
        # A working directory that may be searched but not read is held all the same.
        if name == "openat" and error == "EACCES":
            return {70}, True, False
        return {70}, False, False
    status = {TABLE[error]} if error != "ENOENT" else ENOENT_STATUSES
    if error == "EAGAIN" and name == "openat":
        status = {70}
    permission = error in ("EACCES", "EPERM")
    if permission and (name in PERMISSION_CALLS or role == "temporary"):
        return status, True, True
    if error == "ENOTSUP" and name in ("fsetxattr", "fremovexattr"):
        return status, True, True
    if error == "ENOTSUP" and (role == "temporary" or name in ("renameat2", "flistxattr")):
        return status, True, False
    if name == "ioctl" and (role == "terminal" or permission or error == "ENOTSUP"):
        return status, True, False
    # The lock of the directory refused for lack of permission: the run goes on without. A
    # directory on the way that may be searched but not read is walked through all the same.
    if role in ("lock", "walk-retried") and name == "openat" and error == "EACCES":
        return status, True, False
    if role == "lock" and name == "openat" and error == "EPERM":
        return status, True, False
    # A file that seems gone as it is looked up for writing is made anew, and found to be there;
    # one gone as it is opened for reading is looked for once more; a file gone during the swap
    # of its replacement has the close-out done again.
    if error == "ENOENT" and role in ("lookup", "old", "input"):
        return status, True, False
    if error == "ENOENT" and name == "renameat2" and "RENAME_EXCHANGE" in call.arguments:
        return status, True, False
    # A swapped-out file that a cleaner removed first is gone as it should be.
    if error == "ENOENT" and name == "unlinkat" and ".gt~" in call.arguments:
        return status, True, False
    # Without /proc, root links the unnamed file by its descriptor.
    if error == "ENOENT" and name == "linkat" and "/proc/self/fd" in call.arguments:
        return status, True, False
    absorbed = name in ABSORBED or role in ABSORBED_CLOSES or role == "lock"
    return status, absorbed, False


def errors_for(call, chosen):
    for error in chosen:
        if error == "EAGAIN" and (call.name not in EAGAIN_CALLS or "O_DIRECTORY" in call.arguments
                                  or "O_EXCL" in call.arguments or "O_TMPFILE" in call.arguments):
            continue
        if error == "ENOTSUP" and call.name not in ENOTSUP_CALLS:
            continue
        if error == "ENOENT" and (call.name not in ENOENT_CALLS
                                  or "AT_EMPTY_PATH" in call.arguments):
            continue
        yield error


def sweep(program, binary, work, chosen_errors, kill_every):
    arguments, files, written = SCENARIOS[program]
    base = os.path.join(work, program)
    shutil.rmtree(base, ignore_errors=True)
    os.makedirs(base)
    clean = os.path.join(base, "clean")
    lay_out(clean, files)
    trace_path = os.path.join(base, "trace.txt")
    status, _ = run(binary, arguments, clean, ["-o", trace_path])
    if status != 0:
        sys.exit(f"strace_sweep: a clean run of {program} ended with {status}")
    with open(trace_path, encoding="utf-8", errors="replace") as trace:
                calls = calls_of(trace.read(), program)
    old = {name: files[name].encode("latin-1") for name in written}
    history = ARCHIVE + "/history.csv"
    new = {name: contents for name, (contents, _) in read_files(clean, written).items()}
    counts = {"runs": 0, "silent": 0, "wrong": 0, "torn": 0, "leftovers": 0}
    faults = []

    def check(label, injection, expected, absorbed, in_place_allowed, killed):
        directory = os.path.join(base, "run")
        shutil.rmtree(directory, ignore_errors=True)
        lay_out(directory, files)
        # The old files are held open through the run, so that no new file can get an old one's
        # inode number: a file still on its old inode afterwards was written in place.
        held = {name: os.open(os.path.join(directory, name), os.O_RDONLY) for name in written}
        got, output = run(binary, arguments, directory, ["-o", "/dev/null", "-e", injection])
        after = read_files(directory, written)
        before = {name: (None, os.fstat(fd).st_ino) for name, fd in held.items()}
        for fd in held.values():
            os.close(fd)
        counts["runs"] += 1
        for name in written:
            if untimed(after[name][0]) not in (untimed(old[name]), untimed(new[name])):
                counts["torn"] += 1
                faults.append(f"{label}: {name} torn")
        all_new = all(untimed(after[name][0]) == untimed(new[name]) for name in written)
        if program == "maint":
            emptied = after["player.dat"][0] == new["player.dat"]
            for fault in archive_faults(directory, emptied):
                counts["torn"] += 1
                faults.append(f"{label}: {fault}")
            if emptied and untimed(after[history][0]) != untimed(new[history]):
                counts["torn"] += 1
                faults.append(f"{label}: the roster emptied without its line in {history}")
        if killed:
            right = got == -9
        elif got == 0:
            right = all_new and (absorbed or 0 in expected)
        else:
            right = got in expected
        if not right:
            counts["wrong"] += 1
            shown = " or ".join(str(status) for status in sorted(expected))
            faults.append(f"{label}: exit {got}, expected {shown}"
                          f"{' or 0' if absorbed else ''} ({output.decode('latin-1').strip()})")
        if got == 0 and not killed and not in_place_allowed:
            kept = [name for name in written if after[name][1] == before[name][1]]
            if kept:
                counts["silent"] += 1
                faults.append(f"{label}: {', '.join(kept)} written in place, exit 0")
        run(binary, arguments, directory)
        if temporaries(directory):
            counts["leftovers"] += 1
            faults.append(f"{label}: {temporaries(directory)} after the next run")

    for index, call in enumerate(calls):
        where = f"{call.name}#{call.ordinal} {call.arguments[:60]}"
        for error in errors_for(call, chosen_errors):
            expected, absorbed, in_place = oracle(call, error)
            # strace knows ENOTSUP by its other Linux name.
            injected = "EOPNOTSUPP" if error == "ENOTSUP" else error
            check(f"{where} {error}", f"inject={call.name}:error={injected}:when={call.ordinal}",
                  expected, absorbed, in_place, False)
        if kill_every and index % kill_every == 0:
                check(f"{where} SIGKILL", f"inject={call.name}:signal=SIGKILL:when={call.ordinal}",
                  {-9}, False, False, True)
    print(f"{program:7} {counts['runs']:5} runs, {counts['silent']} silent in-place writes, "
          f"{counts['wrong']} wrong exit statuses, {counts['torn']} torn files, "
          f"{counts['leftovers']} leftovers ({len(calls)} calls)")
    for fault in faults[:int(os.environ.get("GT_SWEEP_FAULTS", "20"))]:
        print("   ", fault)
    return sum(counts[key] for key in ("silent", "wrong", "torn", "leftovers"))


def full_disk(binary, work):
    """maint on a full ext4 whose files carry two extended attributes each: 61, files whole."""
    if os.geteuid() != 0 or shutil.which("mkfs.ext4") is None:
        print("full disk: skipped, it needs root and mkfs.ext4 for a loop-mounted image")
        return 0
    base = tempfile.mkdtemp(prefix="full_disk_", dir=work)
    image = os.path.join(base, "disk.img")
    mount = os.path.join(base, "mnt")
    os.makedirs(mount)
    with open(image, "wb") as out:
        out.truncate(16 * 1024 * 1024)
    subprocess.run(["mkfs.ext4", "-q", "-F", "-b", "1024", "-I", "128", image], check=True,
                   stderr=subprocess.DEVNULL)
    if subprocess.run(["mount", "-o", "loop", image, mount], check=False).returncode != 0:
        print("full disk: skipped, no loop device could be had")
        shutil.rmtree(base, ignore_errors=True)
        return 0
    try:
        game = os.path.join(mount, "game")
        lay_out(game, SCENARIOS["maint"][1])
        filler = os.path.join(mount, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(fd, b"\0" * 1024) > 0:
                pass
        except OSError:
            pass
        os.close(fd)
        before = read_files(game, ["hiscore.dat", "player.dat"])
        status, output = run(binary, [], game)
        after = read_files(game, ["hiscore.dat", "player.dat"])
        whole = all(after[name][0] == before[name][0] for name in after)
        ok = status == 61 and whole and not temporaries(game)
        print(f"full disk: maint ended with {status}, files {'whole' if whole else 'changed'}"
              f" ({output.decode('latin-1').strip()})")
        return 0 if ok else 1
    finally:
        subprocess.run(["umount", mount], check=False)
        shutil.rmtree(base, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     epilog="The full description is at the top of the script.")
    parser.add_argument("--programs", default="maint,gtbull,gtinit")
    parser.add_argument("--errors", default=",".join(ERRORS))
    parser.add_argument("--kill-every", type=int, default=1, metavar="K",
                        help="kill at every K-th call (0: no kills; default 1)")
    parser.add_argument("--bin", help="the programs' directory (default build/release/bin, built)")
    parser.add_argument("--work", help="the scratch directory (default build/strace_sweep)")
    parser.add_argument("--full-disk", action="store_true", help="also the full-disk check")
    parser.add_argument("--only-full-disk", action="store_true", help="the full-disk check alone")
    options = parser.parse_args()
    repository = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if shutil.which("strace") is None:
        sys.exit("strace_sweep: strace is not installed")
    bin_dir = options.bin and os.path.abspath(options.bin)
    if bin_dir is None:
        build = os.path.join(repository, "build", "release")
        if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
            subprocess.run(["cmake", "-S", repository, "-B", build, "-G", "Ninja",
                            "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "--target", "maint", "gtbull", "gtinit"],
                       check=True, stdout=subprocess.DEVNULL)
        bin_dir = os.path.join(build, "bin")
    work = os.path.abspath(options.work or os.path.join(repository, "build", "strace_sweep"))
    os.makedirs(work, exist_ok=True)
    errors = [error for error in options.errors.split(",") if error]
    for error in errors:
        if error not in ERRORS:
            sys.exit(f"strace_sweep: unknown error {error}; known: {','.join(ERRORS)}")
    faults = 0
    if not options.only_full_disk:
        for program in options.programs.split(","):
            if program not in SCENARIOS:
                sys.exit(f"strace_sweep: unknown program {program}")
            faults += sweep(program, os.path.join(bin_dir, program), work, errors,
                            options.kill_every)
    if options.full_disk or options.only_full_disk:
        faults += full_disk(os.path.join(bin_dir, "maint"), work)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
