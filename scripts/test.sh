#!/usr/bin/env bash
# Installs, builds and runs every built-in test suite, then the Python module's tests.
# Arguments go to the test driver (--verbose, or a regular expression selecting suites
# and cases). Exits non-zero when any C++ or Python test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh --build-only
build/bin/lanterrow.tests "$@"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$PWD/build/lib/python" /usr/bin/python3 -m unittest discover -s src/python/tests -t src/python/tests
