#!/usr/bin/env bash
# Runs the random walk through the client (tests/app/tst_explore.cpp) for many seeds, one
# after the other, each walking STEPS steps, in the sandbox scripts/run-tests.sh runs in
# (scripts/sandbox.sh: private D-Bus session, unlocked keyring, Xvfb display, fresh HOME).
# Each seed's output goes to <log dir>/seed-<N>.log; a failed seed is named on a line
# "FAIL seed N" and in <log dir>/failures. Stops after COUNT seeds or after SECONDS seconds, whichever is first.
#   scripts/explore-seeds.sh BUILD [FIRST_SEED] [COUNT] [STEPS] [SECONDS] [LOG_DIR]
# One long walk: scripts/explore-seeds.sh build-test 7 1 5000
set -euo pipefail
BUILD=$(realpath "$1")
FIRST=${2:-1000}
COUNT=${3:-1000000}
STEPS=${4:-200}
LIMIT=${5:-0}
LOGS=$(realpath -m "${6:-$BUILD/explore/seeds}")
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$LOGS"

source "$(dirname "$0")/sandbox.sh"
# What ctest gives the test (cmake/Vyro.cmake), with no time limit on the walk itself.
export VYRO_TEST_BINARY_DIR="$BUILD" VYRO_SOURCE_DIR="$SOURCE"
export LSAN_OPTIONS="suppressions=$SOURCE/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QTEST_FUNCTION_TIMEOUT=86400000
export VYRO_EXPLORE_STEPS=$STEPS FIRST COUNT LIMIT LOGS BUILD

sandbox_run bash -c '
    passed=0 failed=0
    for ((seed = FIRST; seed < FIRST + COUNT; ++seed)); do
        if ((LIMIT > 0 && SECONDS >= LIMIT)); then break; fi
        if VYRO_EXPLORE_SEED=$seed "$BUILD/tests/app/app_tests" tst_explore \
                >"$LOGS/seed-$seed.log" 2>&1; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "FAIL seed $seed" | tee -a "$LOGS/failures"
        fi
    done
    echo "explore: $passed passed, $failed failed, $VYRO_EXPLORE_STEPS steps each, $SECONDS s"
    ((failed == 0))
'
