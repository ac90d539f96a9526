#!/usr/bin/python3
"""The standings page in a real browser.

Usage: scripts/standings_browser_check.py [--bin DIR] [--screenshot OUT.png]

Runs gtbull --html (release build, or the programs in DIR) on a game whose ten players have
hostile and non-ASCII names, with --history on a history of twelve periods whose leaders are as
hostile, loads the page in headless Chromium (chromium-headless-shell or chromium on PATH) and
checks the document it built: the ten rows' text in order, the hall of fame's rows in order (the
last ten periods, the newest first, then the best of all, older than them, marked), and no trace
of a script that ran (a name's onerror or script sets an attribute of the body, the title or an
element of its own). With --screenshot, it then takes a picture of the page of the example game
(examples/) to OUT.png, as docs/standings.png is made. Prints what it checked; exit status 1 on a
fault, 77 when no browser is there.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import html5lib

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Names as the roster holds them (code page 437) and as the page must show them. A script that
# runs leaves the attribute data-ran on the body, or an element of its own.
PLAYERS = [
    (b"<script>document.body.dataset.ran=1</script>", "<script>document.body.dataset.ran=1</script>"),
    (b"x\"><img src=x onerror=document.body.dataset.ran=2>", "x\"><img src=x onerror=document.body.dataset.ran=2>"),
    (b"&amp; &lt;b&gt;", "&amp; &lt;b&gt;"),
    (b"Jos\x82 \x80\x9b\xe1", "José Ç¢ß"),
    (b"\x01\x07\x1b[2J\x7f", "☺•←[2J⌂"),
    (b"</td></tr></table><svg onload=document.title='ran'>", "</td></tr></table><svg onload=document.title='ran'>"),
    (b"' onmouseover='x' \xc9\xcd\xbb", "' onmouseover='x' ╔═╗"),
    (b"<!-- ]]> <style>*{display:none}</style>", "<!-- ]]> <style>*{display:none}</style>"),
    (b"Luc\xa1a Fern\xa0ndez", "Lucía Fernández"),
    (b"<iframe src=javascript:parent.document.body.dataset.ran=3>", "<iframe src=javascript:parent.document.body.dataset.ran=3>"),
]

# Leaders as history.csv holds them (UTF-8, fields quoted as a spreadsheet writes them) and as
# the hall of fame must show them: controls as "?".
LEADERS = [
    ("<script>document.body.dataset.ran=4</script>", "<script>document.body.dataset.ran=4</script>"),
    ("x\"><img src=x onerror=document.body.dataset.ran=5>", "x\"><img src=x onerror=document.body.dataset.ran=5>"),
    ("\x01\x1b[2J\x7f</td>", "??[2J?</td>"),
    ("Zoë Ж 😀 ╔═╗", "Zoë Ж 😀 ╔═╗"),
    ("<svg onload=document.title='ran'>", "<svg onload=document.title='ran'>"),
    ("&amp; &lt;b&gt;", "&amp; &lt;b&gt;"),
    ("' onmouseover='x'", "' onmouseover='x'"),
    ("<!-- ]]> <style>*{display:none}</style>", "<!-- ]]> <style>*{display:none}</style>"),
    ("Lucía Fernández", "Lucía Fernández"),
    ("<iframe src=javascript:parent.document.body.dataset.ran=6>", "<iframe src=javascript:parent.document.body.dataset.ran=6>"),
    ("Smith, \"J\"", "Smith, \"J\""),
    ("ada", "ada"),
]
BEST = 0  # the oldest period, older than the last ten


def history():
    """history.csv of twelve periods, a week apart, the first the best."""
    lines = ["closed,leader,score,players"]
    for index, (leader, _) in enumerate(LEADERS):
        score = 99999 if index == BEST else 100 + index
        lines.append('2026-%02d-%02dT04:00:00+01:00,"%s",%d,%d'
                     % (1 + index // 4, 1 + 7 * (index % 4), leader.replace('"', '""'), score, index + 1))
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def expected_fame():
    rows = []
    periods = list(enumerate(LEADERS))
    for index, (_, shown) in list(reversed(periods))[:10] + [periods[BEST]]:
        score = 99999 if index == BEST else 100 + index
        rows.append(["2026-%02d-%02d" % (1 + index // 4, 1 + 7 * (index % 4)), shown, str(score),
                     str(index + 1), "best" if index == BEST else ""])
    return rows


CONFIGURATION = b"Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nThe Sysop\r\nbulletin.ans\r\nbulletin.txt\r\n"


def browser():
    for name in ("chromium-headless-shell", "chromium"):
        found = shutil.which(name)
        if found:
            return found
    return None


def browser_command(program, profile, *arguments):
    command = [program, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # the browser's sandbox refuses to run as root
    return command + list(arguments)


def make_page(gtbull, directory, roster, periods=None):
    with open(os.path.join(directory, "gtbull.cfg"), "wb") as out:
        out.write(CONFIGURATION)
    with open(os.path.join(directory, "player.dat"), "wb") as out:
        out.write(roster)
    page = os.path.join(directory, "standings.html")
    options = ["--html", page]
    if periods is not None:
        with open(os.path.join(directory, "history.csv"), "wb") as out:
            out.write(periods)
        options += ["--history", "history.csv"]
    subprocess.run([gtbull] + options + ["gtbull.cfg"], cwd=directory, check=True,
                   stdin=subprocess.DEVNULL)
    return page


def check(program, gtbull, scratch):
    roster = b" %d \r\n" % len(PLAYERS)
    for index, (name, _) in enumerate(PLAYERS):
        roster += name + b"\r\nnote\r\n %d \r\n" % (100 - index)
    page = make_page(gtbull, scratch, roster, history())
    profile = tempfile.mkdtemp(dir=scratch)
    dumped = subprocess.run(browser_command(program, profile, "--dump-dom", "file://" + page),
                            check=True, capture_output=True, timeout=120).stdout
    document = html5lib.parse(dumped, namespaceHTMLElements=False)
    faults = []
    body = document.find("body")
    if body is None or any(name.startswith("data-") for name in body.attrib):
        faults.append("a script set an attribute of the body: %r" % (body.attrib if body is not None else None))
    title = document.find("head/title")
    if title is None or title.text != "Glyphtangle: top ten":
        faults.append("the title is %r" % (title.text if title is not None else None))
    for tag in ("script", "img", "svg", "iframe", "b"):
        if document.find(".//" + tag) is not None:
            faults.append("an element %s came from a name" % tag)
    if len(document.findall(".//style")) != 1:
        faults.append("a style element came from a name")
    tables = document.findall(".//table")
    if len(tables) != 2 or tables[1].get("class") != "fame":
        faults.append("the page has %d tables, not the standings and the hall of fame" % len(tables))
        return faults
    rows = [["".join(cell.itertext()) for cell in row.findall("td")]
            for row in tables[0].findall("tbody/tr")]
    expected = [[str(rank), shown, str(100 - rank + 1)]
                for rank, (_, shown) in enumerate(PLAYERS, start=1)]
    if rows != expected:
        faults.append("the rows are %r, not %r" % (rows, expected))
    fame = [["".join(cell.itertext()) for cell in row.findall("td")]
            for row in tables[1].findall("tbody/tr")]
    if fame != expected_fame():
        faults.append("the hall of fame's rows are %r, not %r" % (fame, expected_fame()))
    marked = [row for row in tables[1].findall("tbody/tr") if row.get("class") == "best"]
    if len(marked) != 1 or marked[0] is not tables[1].findall("tbody/tr")[-1]:
        faults.append("the best period is not the one row marked, at the end")
    print("checked the page in %s: %d rows and %d periods in order, the best marked, no script ran"
          % (program, len(rows), len(fame)))
    return faults


def screenshot(program, gtbull, scratch, output):
    directory = os.path.join(scratch, "example")
    os.mkdir(directory)
    with open(os.path.join(REPO, "examples", "player.dat"), "rb") as source:
        page = make_page(gtbull, directory, source.read())
    profile = tempfile.mkdtemp(dir=scratch)
    subprocess.run(browser_command(program, profile, "--hide-scrollbars", "--window-size=660,500",
                                   "--screenshot=" + os.path.abspath(output), "file://" + page),
                   check=True, capture_output=True, timeout=120)
    print("wrote " + output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(REPO, "build", "release", "bin"))
    parser.add_argument("--screenshot")
    options = parser.parse_args()
    program = browser()
    if program is None:
        print("standings_browser_check.py: no chromium-headless-shell or chromium on PATH")
        return 77
    gtbull = os.path.join(os.path.abspath(options.bin), "gtbull")
    with tempfile.TemporaryDirectory(prefix="gtpage.", dir="/tmp") as scratch:
        faults = check(program, gtbull, scratch)
        for fault in faults:
            print("fault: " + fault)
        if faults:
            return 1
        if options.screenshot:
            screenshot(program, gtbull, scratch, options.screenshot)
    return 0


if __name__ == "__main__":
    sys.exit(main())
