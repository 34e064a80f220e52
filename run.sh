#!/usr/bin/env bash
# Builds the client and starts it against the bundled demo service.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh

BUILD=build
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYRO_BUILD_TESTS=ON -DVYRO_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$(nproc)"
"$BUILD/VyroTV" "$@"
