#!/usr/bin/env python3
"""Runs two builds of lanterrow-cornell-benchmark side by side and prints their ratios.

usage: scripts/compare_benchmark.py [--rounds N] BEFORE AFTER [BENCHMARK OPTIONS...]

BEFORE and AFTER are the two benchmark binaries. Each round runs both once, with the
benchmark options and "--repetitions 1 --machine", BEFORE first in odd rounds and AFTER
first in even ones. For every scene, kernel, thread count and spectrum mode it prints the
render time of each build as median [min-max] over the rounds, the AFTER/BEFORE ratio of
each round as median [min-max], and whether the images are the same; then the set-up time
(acceleration structures included) and the peak memory of each scene and kernel.

The processes inherit the script's processor affinity: pin both builds to the same cores
with taskset -c 0-3 scripts/compare_benchmark.py ...
"""

import argparse
import statistics
import subprocess
import sys


def run(binary, options):
    """The render and setup records of one run: lists of dicts of the key=value fields."""
    output = subprocess.run(
        [binary] + options + ["--repetitions", "1", "--machine"],
        check=True, stdout=subprocess.PIPE, universal_newlines=True).stdout
    renders, setups = [], []
    for line in output.splitlines():
        kind, *fields = line.split()
        record = dict(field.split("=", 1) for field in fields)
        (renders if kind == "render" else setups).append(record)
    return renders, setups


def spread(values, digits):
    return "{:.{d}f} [{:.{d}f}-{:.{d}f}]".format(
        statistics.median(values), min(values), max(values), d=digits)


def main():
    parser = argparse.ArgumentParser(description="Runs two builds of the benchmark alternately.")
    parser.add_argument("--rounds", type=int, default=5, help="runs of each build (default 5)")
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("options", nargs=argparse.REMAINDER, help="options given to both builds")
    args = parser.parse_args()

    # Per build, the records of every round, keyed by what was rendered.
    renders = {"before": {}, "after": {}}
    setups = {"before": {}, "after": {}}

    for r in range(args.rounds):
        order = ["before", "after"] if r % 2 == 0 else ["after", "before"]
        for build in order:
            binary = args.before if build == "before" else args.after
            render_records, setup_records = run(binary, args.options)
            for record in render_records:
                key = (record["scene"], record["kernel"], record["threads"], record["spectrum"])
                renders[build].setdefault(key, []).append(record)
            for record in setup_records:
                key = (record["scene"], record["kernel"])
                setups[build].setdefault(key, []).append(record)
        print("round {} of {} done".format(r + 1, args.rounds), file=sys.stderr)

    print("render time (s) over {} rounds, median [min-max]".format(args.rounds))
    print("{:<8} {:<7} {:<7} {:<9} {:<22} {:<22} {:<22} {}".format(
        "scene", "kernel", "threads", "spectrum", "before", "after", "after/before", "images"))
    for key, before in renders["before"].items():
        after = renders["after"][key]
        before_times = [float(record["seconds"]) for record in before]
        after_times = [float(record["seconds"]) for record in after]
        ratios = [a / b for a, b in zip(after_times, before_times)]
        same = all(record["image"] == before[0]["image"] for record in before + after)
        print("{:<8} {:<7} {:<7} {:<9} {:<22} {:<22} {:<22} {}".format(
            *key, spread(before_times, 3), spread(after_times, 3), spread(ratios, 3),
            "same" if same else "differ"))

    print()
    print("set-up before the first frame (s) and peak memory (MiB), median [min-max]")
    print("{:<8} {:<7} {:<22} {:<22} {:<14} {:<22} {:<22} {}".format(
        "scene", "kernel", "set-up before", "set-up after", "after/before",
        "peak before", "peak after", "after/before"))
    for key, before in setups["before"].items():
        after = setups["after"][key]
        columns = []
        for field in ("build", "peak_mib"):
            b = [float(record[field]) for record in before]
            a = [float(record[field]) for record in after]
            columns += [spread(b, 2), spread(a, 2), "{:.3f}".format(statistics.median(a) / statistics.median(b))]
        print("{:<8} {:<7} {:<22} {:<22} {:<14} {:<22} {:<22} {}".format(*key, *columns))


if __name__ == "__main__":
    main()
