#!/usr/bin/env bash
# Builds OpenShadingLanguage from the release archive in third_party/openshadinglanguage, with
# the patches of its patches/ folder applied in the order of their names, and installs it into
# a prefix of its own, named after the archive's sha256 and the patches', unless that prefix
# exists already. With --prefix, prints the prefix and builds nothing.
#
# The prefix lives in $LANTERROW_CACHE_DIR, else $XDG_CACHE_HOME/lanterrow, else
# ~/.cache/lanterrow, outside the clone, so that every clone and CI run on the machine shares
# it. OSL is installed into a staging folder beside the prefix and renamed into place when it
# is complete, so that an interrupted build is never taken for a finished one; a lock keeps
# two builds of one archive from running at once. The libraries find each other next to
# themselves, so that a copy of them (the build tree's) needs nothing of the prefix.
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
osl_dir=$root/third_party/openshadinglanguage
release=OpenShadingLanguage-1.12.14.0
archive=$osl_dir/openshadinglanguage-1.12.14.0-src.tar.gz
cache=${LANTERROW_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/lanterrow}
patches=("$osl_dir"/patches/*.patch)
# A patched build is another build: the patches' contents are part of its name.
patches_key=$(cat "${patches[@]}" | sha256sum | cut -c 1-16)
prefix=$cache/osl-$(sha256sum "$archive" | cut -d ' ' -f 1)-patches-$patches_key

if [[ "${1:-}" == "--prefix" ]]; then
    echo "$prefix"
    exit 0
fi

if [[ -d "$prefix" ]]; then
    exit 0
fi

mkdir -p "$cache"
exec 9> "$prefix.lock"
flock 9
# Another clone may have built it while this one waited; a staging folder left now is from
# a build that was killed, since every build holds the lock.
if [[ -d "$prefix" ]]; then
    exit 0
fi
rm -rf "$prefix".partial.*

stage=$(mktemp -d "$prefix.partial.XXXXXX")
trap 'rm -rf "$stage"' EXIT

# Runs a step with its output in a log, shown when the step fails.
run_logged()
{
    local log=$stage/$1
    shift
    if ! "$@" > "$log" 2>&1; then
        tail -n 40 "$log"
        echo "building OpenShadingLanguage failed: $*" >&2
        exit 1
    fi
}

echo "building OpenShadingLanguage 1.12.14.0 into $prefix (once per machine)"
start=$SECONDS
tar xzf "$archive" -C "$stage"
for patch in "${patches[@]}"; do
    run_logged patch.log patch -d "$stage/$release" -p1 --forward --batch -i "$patch"
done
run_logged configure.log cmake -S "$stage/$release" -B "$stage/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DLLVM_DIRECTORY=/usr/lib/llvm-15 \
    -DUSE_PYTHON=0 -DOSL_BUILD_TESTS=0 -DUSE_QT=0 -DUSE_PARTIO=0 -DSTOP_ON_WARNING=0 \
    -DCMAKE_PROJECT_OSL_INCLUDE="$root/cmake/openimageio-existing-include-dirs.cmake" \
    '-DCMAKE_INSTALL_RPATH=$ORIGIN;$ORIGIN/../lib'
run_logged build.log cmake --build "$stage/build"
# Installed under the staging folder with the final paths, which OSL's CMake package names.
run_logged install.log env DESTDIR="$stage/root" cmake --install "$stage/build"
mv -T "$stage/root$prefix" "$prefix"
echo "built OpenShadingLanguage in $((SECONDS - start)) s"
