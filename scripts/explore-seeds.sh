#!/usr/bin/env bash
# Runs the random walk through the client (tests/app/tst_explore.cpp) for many seeds, one
# after the other, each walking STEPS steps, in the same sandbox as scripts/run-tests.sh
# (private D-Bus session, unlocked keyring, Xvfb display, fresh HOME). Each seed's output
# goes to <log dir>/seed-<N>.log; a failed seed is named on a line "FAIL seed N" and in
# <log dir>/failures. Stops after COUNT seeds or after SECONDS seconds, whichever is first.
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

SANDBOX=$(mktemp -d -t vyrotv-explore.XXXXXX)
trap 'rm -rf "$SANDBOX"' EXIT
mkdir -p "$SANDBOX/home" "$SANDBOX/runtime"
chmod 700 "$SANDBOX/runtime"
export HOME="$SANDBOX/home" XDG_RUNTIME_DIR="$SANDBOX/runtime"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_DATA_HOME DBUS_SESSION_BUS_ADDRESS DISPLAY || true
export VYRO_KEYRING_PASSWORD=${VYRO_KEYRING_PASSWORD:-vyrotv-test-keyring}
# What ctest gives the test (cmake/Vyro.cmake), with no time limit on the walk itself.
export VYRO_TEST_BINARY_DIR="$BUILD" VYRO_SOURCE_DIR="$SOURCE"
export LSAN_OPTIONS="suppressions=$SOURCE/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QTEST_FUNCTION_TIMEOUT=86400000
export VYRO_EXPLORE_STEPS=$STEPS FIRST COUNT LIMIT LOGS BUILD

dbus-run-session -- bash -c '
    set -e
    printf "%s" "$VYRO_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "
        passed=0 failed=0
        for ((seed = FIRST; seed < FIRST + COUNT; ++seed)); do
            if ((LIMIT > 0 && SECONDS >= LIMIT)); then break; fi
            if VYRO_EXPLORE_SEED=\$seed \"\$BUILD/tests/app/app_tests\" tst_explore \
                    >\"\$LOGS/seed-\$seed.log\" 2>&1; then
                passed=\$((passed + 1))
            else
                failed=\$((failed + 1))
                echo \"FAIL seed \$seed\" | tee -a \"\$LOGS/failures\"
            fi
        done
        echo \"explore: \$passed passed, \$failed failed, \$VYRO_EXPLORE_STEPS steps each, \$SECONDS s\"
        ((failed == 0))
    "
' 2> >(grep -v "Failed to set fd limit" >&2)
