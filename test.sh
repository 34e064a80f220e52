#!/usr/bin/env bash
# Builds the client and every test with address and undefined-behaviour sanitizers,
# then runs the tests; then replays the fuzz corpus and fuzzes each target for a minute
# (scripts/fuzz.sh: VYRO_FUZZ_SECONDS shortens it, 0 only replays). Installs what is
# missing first. Prints the CPU time of the build step (user + system, all compiler and
# linker processes), the figure that decides how long a small CI machine takes.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh

BUILD=build-test
# -g1 keeps function names, files and lines (with inlined frames) for sanitizer traces
# at a fraction of the cost of full debug information.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -Og" \
    -DVYRO_SANITIZE=ON -DVYRO_TEST_HOOKS=ON -DVYRO_BUILD_BENCH=OFF
python3 scripts/check-layers.py "$BUILD"  # the libraries under src/ point one way; fails before the build

# `times` (run in this shell, not in a subshell) gives the user and system time of the
# processes the shell has waited for, compilers and linkers included.
cpu=$(mktemp -d)
trap 'rm -rf "$cpu"' EXIT
times >"$cpu/before"
started=$SECONDS
cmake --build "$BUILD" -j "${VYRO_BUILD_JOBS:-$(nproc)}"
times >"$cpu/after"
awk -v wall=$((SECONDS - started)) '
    function seconds(t, p) { split(t, p, /[ms]/); return p[1] * 60 + p[2] }
    FNR == 2 { sign = FILENAME ~ /after$/ ? 1 : -1; user += sign * seconds($1); sys += sign * seconds($2) }
    END { printf "Build step: %.0f s user + %.0f s system = %.1f CPU-minutes (%d s wall)\n",
              user, sys, (user + sys) / 60, wall }' "$cpu/before" "$cpu/after"

bash scripts/run-tests.sh "$BUILD" "$@"
# Arguments pick some tests (ctest's -R ...): then the fuzzing is not what is asked for.
if (($# == 0)); then bash scripts/fuzz.sh; fi
