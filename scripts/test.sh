#!/usr/bin/env bash
# Installs, builds and runs every test: the check that the shipped binaries carry the
# libraries' own code, the built-in test suites, the Python module's tests, then the
# desktop application's tests under a virtual X server.
# Arguments go to the test driver (--verbose, or a regular expression selecting suites
# and cases). Every part runs even when an earlier one fails; the summary at the end
# names each part's outcome, and the exit status is non-zero when any part failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

scripts/build.sh --build-only || exit 1

python=/usr/bin/python3
failed=()
summary=()

run_part()
{
    local name=$1
    shift
    echo "== $name"
    if "$@"; then
        summary+=("passed: $name")
    else
        summary+=("FAILED: $name (exit status $?)")
        failed+=("$name")
    fi
}

run_part "Shipped code" "$python" scripts/check_shipped_code.py build
run_part "C++ suites" build/bin/lanterrow.tests "$@"
run_part "Python suites" env PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$PWD/build/lib/python" \
    "$python" -m unittest discover -s src/python/tests -t src/python/tests
# Mesa's software OpenGL serves the virtual display.
run_part "Studio suites" env LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1200x24" \
    build/bin/lanterrow.studio.tests

echo "== summary"
printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
