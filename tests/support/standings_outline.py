#!/usr/bin/python3
"""The outline of a standings page or of the standings as JSON, for the end-to-end tests.

Usage: standings_outline.py html|json FILE

The file is read strictly: a page by a parser of the HTML standard that stops at the first
parse error, a JSON file as one value of RFC 8259 in UTF-8, with no name twice in an object
and no NaN or infinity. On any fault the reason goes to standard error and the exit status is 1.
Otherwise the outline goes to standard output in UTF-8, one item a line:

  html: "elements:" and "attributes:" (every element name and every element.attribute name of
        the page, sorted, each once), "header:" (the header cells), one "row:" for each row of
        the table body (its cells), "time:" (the datetime of the time element) and "text:" (the
        text after the table); cells are separated by a TAB. Of a hall of fame (the table of
        class fame), "fame-header:" and one "fame:" for each row: the class of the row, the
        datetime of its time element, then its cells
  json: "keys:" (of the document), "title:", "made:", "players:", and one "entry:" for each
        standing: its keys, rank, name, the score rounded to a single as 8 hexadecimal digits of
        its bits, and the score text, separated by TABs; one "period:" for each entry of
        "history": its keys, closed, the leader's UTF-8 in hexadecimal (it may hold any character),
        the score as 16 hexadecimal digits of its double, score_text, players and best
"""
import json
import struct
import sys


def fail(reason):
    sys.stderr.write(reason + "\n")
    sys.exit(1)


def text_of(element):
    return "".join(element.itertext())


def outline_html(data):
    import html5lib

    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        document = parser.parse(data)
    except html5lib.html5parser.ParseError as error:
        fail("parse error: %s" % error)
    elements = set()
    attributes = set()
    for element in document.iter():
        elements.add(element.tag)
        for name in element.attrib:
            attributes.add("%s.%s" % (element.tag, name))
    lines = ["elements: " + " ".join(sorted(elements)),
             "attributes: " + " ".join(sorted(attributes))]
    tables = list(document.iter("table"))
    standings = [table for table in tables if table.get("class") != "fame"]
    fame = [table for table in tables if table.get("class") == "fame"]
    lines.append("header: " + "\t".join(text_of(cell) for table in standings
                                         for cell in table.iter("th")))
    for table in standings:
        for body in table.iter("tbody"):
            for row in body.iter("tr"):
                lines.append("row: " + "\t".join(text_of(cell) for cell in row.iter("td")))
    for table in fame:
        lines.append("fame-header: " + "\t".join(text_of(cell) for cell in table.iter("th")))
        for body in table.iter("tbody"):
            for row in body.iter("tr"):
                times = [time.get("datetime", "") for time in row.iter("time")]
                cells = [row.get("class", "")] + times[:1] + [text_of(cell) for cell in row.iter("td")]
                lines.append("fame: " + "\t".join(cells))
    for time in document.iter("time"):
        lines.append("time: " + time.get("datetime", ""))
    for paragraph in document.iter("p"):
        lines.append("text: " + text_of(paragraph))
    return lines


def refuse_constant(name):
    fail("not a JSON number: " + name)


def unique_keys(pairs):
    keys = [key for key, _ in pairs]
    if len(keys) != len(set(keys)):
        fail("a name twice in one object: %r" % keys)
    return dict(pairs)


def outline_json(data):
    try:
        text = data.decode("utf-8", errors="strict")
        document = json.loads(text, object_pairs_hook=unique_keys,
                              parse_constant=refuse_constant)
    except (UnicodeDecodeError, ValueError) as error:
        fail("not JSON: %s" % error)
    lines = ["keys: " + " ".join(sorted(document)),
             "title: " + document["title"],
             "made: " + document["made"],
             "players: %r" % document["players"]]
    for entry in document["standings"]:
        single = struct.pack(">f", entry["score"]).hex().upper()
        lines.append("entry: " + "\t".join([" ".join(sorted(entry)), "%r" % entry["rank"],
                                            entry["name"], single, entry["score_text"]]))
    for period in document.get("history", []):
        double = struct.pack(">d", period["score"]).hex().upper()
        lines.append("period: " + "\t".join([" ".join(sorted(period)), period["closed"],
                                             period["leader"].encode("utf-8").hex().upper(),
                                             double, period["score_text"],
                                             "%r" % period["players"], "%r" % period["best"]]))
    return lines


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("html", "json"):
        fail(__doc__.strip().splitlines()[2])
    with open(sys.argv[2], "rb") as source:
        data = source.read()
    lines = outline_html(data) if sys.argv[1] == "html" else outline_json(data)
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
