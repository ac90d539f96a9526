#!/usr/bin/env python3
"""The number code's benchmarks against the standard library in paired rounds, as a table.

In each round every comparison runs its two benchmarks (ours and the standard library's) one
right after the other, each as a process of its own, the side that goes first alternating from
round to round, so that a slow moment of the machine weighs on both sides of a pair. The figure
is the median of the rounds' ratios (the standard library's time over ours: above 1, ours is
faster), with the spread of the ratios beside it (their 25th to 75th percentile), and the
median time of each side.

Usage: bench/paired_rounds.py parse|text [--bin DIR] [--rounds N] [--cpu N] [--min-time S]
  parse    number_parse_bench: ours against from_chars, doubles and singles
  text     number_text_bench: ours against to_chars with the digits shown (16 or 7) and shortest
  --bin    the directory of the benchmarks (default: build/bench/bin)
  --rounds rounds (default 21)
  --cpu    run every benchmark on this one processor
  --min-time  seconds that each benchmark runs for in a round (default 0.05)
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETS = [("Whole", "whole scores"), ("Decimal", "scores with decimals"),
        ("Any", "the whole range"), ("Mixed", "the mixed set")]

# Per table: the program, how a row is named, and for each kind of value its benchmark and the
# standard library's benchmarks that it is compared with.
TABLES = {
    "parse": ("number_parse_bench", "text -> %s",
              [("double", "ParseDouble", [("`from_chars`", "DoubleFromChars")]),
               ("single", "ParseSingle", [("`from_chars`", "SingleFromChars")])]),
    "text": ("number_text_bench", "%s -> text form",
             [("double", "DoubleTextForm", [("`to_chars` 16 digits", "DoubleToChars16"),
                                            ("shortest", "DoubleToCharsShortest")]),
              ("single", "SingleTextForm", [("`to_chars` 7 digits", "SingleToChars7"),
                                            ("shortest", "SingleToCharsShortest")])]),
}


def run_once(program, name, min_time):
    """Nanoseconds an operation of one benchmark takes, in a process of its own."""
    out = subprocess.run([program, "--benchmark_filter=^%s$" % name,
                          "--benchmark_min_time=%g" % min_time, "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    results = json.loads(out)["benchmarks"]
    if len(results) != 1:
        sys.exit("%s: no benchmark %s" % (program, name))
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[results[0]["time_unit"]]
    return results[0]["real_time"] * scale


def quartiles(values):
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("table", choices=sorted(TABLES))
    parser.add_argument("--bin", default=os.path.join(REPO, "build", "bench", "bin"))
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--cpu", type=int)
    parser.add_argument("--min-time", type=float, default=0.05)
    args = parser.parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})  # the benchmarks started inherit it
    bench, row_name, kinds = TABLES[args.table]
    program = os.path.join(args.bin, bench)
    if not os.access(program, os.X_OK):
        sys.exit("%s: no such program (cmake --preset bench && cmake --build --preset bench)"
                 % program)

    # pairs[(set, ours, theirs)] = [(ours ns, theirs ns), ...], one a round
    pairs = {}
    for round_number in range(args.rounds):
        for key, _ in SETS:
            for _, ours, references in kinds:
                for _, theirs in references:
                    names = ["%s/%s" % (ours, key), "%s/%s" % (theirs, key)]
                    order = names if round_number % 2 == 0 else names[::-1]
                    times = {name: run_once(program, name, args.min_time) for name in order}
                    pairs.setdefault((key, ours, theirs), []).append(
                        (times[names[0]], times[names[1]]))

    header = ["Set"]
    for kind, _, references in kinds:
        header.append("%s: ours" % kind)
        for label, _ in references:
            header += [label, "ratio (quartiles)"]
    print("| " + " | ".join(header) + " |")
    print("|---|" + "---:|" * (len(header) - 1))
    for key, title in SETS:
        cells = [row_name % title]
        for _, ours, references in kinds:
            ours_times = [o for o, _ in pairs[(key, ours, references[0][1])]]
            cells.append("%.1f ns" % statistics.median(ours_times))
            for _, theirs in references:
                rounds = pairs[(key, ours, theirs)]
                ratios = [t / o for o, t in rounds]
                low, high = quartiles(ratios)
                cells.append("%.1f ns" % statistics.median([t for _, t in rounds]))
                cells.append("%.2f (%.2f to %.2f)" % (statistics.median(ratios), low, high))
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
