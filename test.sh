#!/usr/bin/env bash
# Builds the client and every test with address and undefined-behaviour sanitizers,
# then runs the tests. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh

BUILD=build-test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVYRO_SANITIZE=ON -DVYRO_TEST_HOOKS=ON
python3 scripts/check-layers.py "$BUILD"  # the libraries under src/ point one way; fails before the build
cmake --build "$BUILD" -j "$(nproc)"
bash scripts/run-tests.sh "$BUILD" "$@"
