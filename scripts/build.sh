#!/usr/bin/env bash
# Installs what Lanterrow needs, builds it into build/ (laid out like an installation) and
# renders the built-in Cornell box into build/cornell_box.png. With --build-only, stops
# after building.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3 \
    -DOSL_ROOT="$(scripts/openshadinglanguage.sh --prefix)" > /dev/null
cmake --build build

if [[ "${1:-}" != "--build-only" ]]; then
    build/bin/lanterrow-render builtin:cornell_box --output build/cornell_box.png
fi
