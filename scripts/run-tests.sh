#!/usr/bin/env bash
# Runs ctest for a build folder inside a private D-Bus session with an unlocked
# keyring (for the credential-store tests) and an Xvfb display (for the few tests
# that draw through GL); a fresh HOME and XDG_RUNTIME_DIR keep the user's files out.
set -euo pipefail
BUILD=$(realpath "$1"); shift || true

source "$(dirname "$0")/sandbox.sh"

JOBS=${VYRO_TEST_JOBS:-$(nproc)}
sandbox_run ctest --test-dir "$BUILD" --output-on-failure --no-tests=error -j "$JOBS" "$@"
