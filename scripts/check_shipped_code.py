#!/usr/bin/env python3
"""Checks that the binaries which link the built-in suites carry their own code's copies.

usage: scripts/check_shipped_code.py [BUILD_DIR]

An inline or template function that several objects of one binary emit is kept once, the
first copy the linker meets. The suites may compile at another optimisation level than the
code they link with, so their copy of such a function must never be the one kept. For each
binary the build lists in BUILD_DIR/shipped_code_layers.txt, with the objects of its own
code and of its suites, every weak function that a suite object and a code object both
define, with sizes that differ, must have in the binary a size that a code object gives it.
Exits with status 1, naming the first such functions, when any has a suite's size instead,
and when a binary holds none of the weak functions that its suites and its code both define
(a stripped binary, or a wrong list): such a binary was not checked at all.
"""

import collections
import concurrent.futures
import os
import subprocess
import sys


def weak_function_sizes(path):
    """Size of every weak function defined in an object or binary, by mangled name."""
    output = subprocess.run(
        ["nm", "--defined-only", "--size-sort", "-S", path],
        check=True, stdout=subprocess.PIPE, universal_newlines=True).stdout
    sizes = {}
    for line in output.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] == "W":
            sizes[fields[3]] = int(fields[1], 16)
    return sizes


def read_layers(path):
    """[(binary, code objects, suite objects)] from the list the build writes."""
    binaries = []
    with open(path) as file:
        for line in file:
            kind, _, name = line.rstrip("\n").partition(" ")
            if kind == "binary":
                binaries.append((name, [], []))
            elif kind in ("code", "suite") and name:
                binaries[-1][1 if kind == "code" else 2].append(name)
    return binaries


def sizes_by_name(objects, pool):
    """For each weak function, the set of sizes the objects give it."""
    sizes = collections.defaultdict(set)
    for object_sizes in pool.map(weak_function_sizes, objects):
        for name, size in object_sizes.items():
            sizes[name].add(size)
    return sizes


def demangle(names):
    return subprocess.run(["c++filt"], input="\n".join(names), check=True,
                          stdout=subprocess.PIPE, universal_newlines=True).stdout.splitlines()


def main():
    build_dir = sys.argv[1] if len(sys.argv) > 1 else "build"
    binaries = read_layers(os.path.join(build_dir, "shipped_code_layers.txt"))
    failed = False
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        if not binaries:
            print("no binary listed in the build's shipped_code_layers.txt")
            return 1
        for binary, code_objects, suite_objects in binaries:
            if not code_objects or not suite_objects:
                print("{}: the build lists no objects of its code or of its suites".format(binary))
                failed = True
                continue
            code = sizes_by_name(code_objects, pool)
            suites = sizes_by_name(suite_objects, pool)
            shipped = weak_function_sizes(binary)
            shared = [name for name in suites if name in code]
            compared = [name for name in shared if name in shipped]
            different = [name for name in compared if suites[name] - code[name]]
            wrong = sorted(name for name in different if shipped[name] not in code[name])
            print("{}: {} of the {} weak functions that its suites and its code both define found in it, "
                  "{} of them compiled differently by its suites, {} shipped as a suite's copy".format(
                      binary, len(compared), len(shared), len(different), len(wrong)))
            if not compared:
                print("    nothing compared: the binary has no symbols (stripped?) or holds none of these functions")
                failed = True
            if wrong:
                failed = True
                for name in demangle(wrong[:10]):
                    print("    " + name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
