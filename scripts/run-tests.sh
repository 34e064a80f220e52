#!/usr/bin/env bash
# Runs ctest for a build folder inside a private D-Bus session with an unlocked
# keyring (for the credential-store tests) and an Xvfb display (for the few tests
# that draw through GL); a fresh HOME and XDG_RUNTIME_DIR keep the user's files out.
set -euo pipefail
BUILD=$(realpath "$1"); shift || true

SANDBOX=$(mktemp -d -t vyrotv-tests.XXXXXX)
trap 'rm -rf "$SANDBOX"' EXIT
mkdir -p "$SANDBOX/home" "$SANDBOX/runtime"
chmod 700 "$SANDBOX/runtime"
export HOME="$SANDBOX/home" XDG_RUNTIME_DIR="$SANDBOX/runtime"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_DATA_HOME DBUS_SESSION_BUS_ADDRESS DISPLAY || true

JOBS=${VYRO_TEST_JOBS:-$(nproc)}
export VYRO_KEYRING_PASSWORD=${VYRO_KEYRING_PASSWORD:-vyrotv-test-keyring}

dbus-run-session -- bash -c '
    set -e
    printf "%s" "$VYRO_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --test-dir "$0" --output-on-failure --no-tests=error -j "$1" "${@:2}"
' "$BUILD" "$JOBS" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
