#!/usr/bin/env bash
# Installs, builds and runs every built-in test suite. Arguments go to the test driver
# (--verbose, or a regular expression selecting suites and cases).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
build/bin/lanterrow.tests "$@"
