# Sourced by the scripts that run the tests or the client's random walk: a fresh HOME and
# XDG_RUNTIME_DIR keep the user's files out (removed again when the sourcing script ends),
# and sandbox_run runs a command inside a private D-Bus session with an unlocked keyring
# (for the credential-store tests) and on an Xvfb display (for the tests that draw through
# GL or need a window system).
#   source scripts/sandbox.sh; sandbox_run COMMAND [ARG...]
SANDBOX=$(mktemp -d -t vyrotv-tests.XXXXXX)
trap 'rm -rf "$SANDBOX"' EXIT
mkdir -p "$SANDBOX/home" "$SANDBOX/runtime"
chmod 700 "$SANDBOX/runtime"
export HOME="$SANDBOX/home" XDG_RUNTIME_DIR="$SANDBOX/runtime"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_DATA_HOME DBUS_SESSION_BUS_ADDRESS DISPLAY || true
export VYRO_KEYRING_PASSWORD=${VYRO_KEYRING_PASSWORD:-vyrotv-test-keyring}

sandbox_run() {
    dbus-run-session -- bash -c '
        set -e
        printf "%s" "$VYRO_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
    ' sandbox "$@" 2> >(grep -v "Failed to set fd limit" >&2)
}
