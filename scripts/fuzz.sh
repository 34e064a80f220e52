#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang and libFuzzer in their own build folder,
# replays each target's committed corpus (tests/fuzz/corpus/<target>), then fuzzes each
# target for VYRO_FUZZ_SECONDS (60 by default and always under CI=true; 0 only replays).
# Each input may take 30 s and 2 GB, unless the target names its own limits in
# tests/fuzz/<target>.options (libFuzzer's flags, on one line), which hold for the replay too.
# A crash, a hang or a sanitizer report fails the script; the input that caused it is
# saved under <build>/crashes/<target>/ and named in the report, ready to be committed to
# the corpus once the fault is fixed.
#
#   scripts/fuzz.sh [target...]        # every fuzz_*.cpp of tests/fuzz by default
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${VYRO_FUZZ_BUILD:-build-fuzz}
SECONDS_EACH=${VYRO_FUZZ_SECONDS:-60}
if [ "${CI:-}" = true ]; then SECONDS_EACH=60; fi

cmake -S tests/fuzz -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" -j "${VYRO_FUZZ_JOBS:-$(nproc)}"

targets=("$@")
if ((${#targets[@]} == 0)); then
    for source in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for target in "${targets[@]}"; do
    program="$BUILD/$target"
    corpus="tests/fuzz/corpus/$target"
    work="$BUILD/corpus/$target" # what fuzzing adds; kept between runs, never committed
    crashes="$BUILD/crashes/$target"
    log="$BUILD/logs/$target.log"
    mkdir -p "$work" "$crashes" "$(dirname "$log")"
    limits=(-timeout=30 -rss_limit_mb=2048)
    if [ -f "tests/fuzz/$target.options" ]; then read -r -a limits <"tests/fuzz/$target.options"; fi

    echo "== $target: replaying $(find "$corpus" -type f | wc -l) corpus inputs"
    if ! find "$corpus" -type f -print0 | sort -z | xargs -0 -r "$program" "${limits[@]}" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "FAILED: $target crashes on a committed corpus input (see $log)"
        failed+=("$target")
        continue
    fi

    if ((SECONDS_EACH > 0)); then
        echo "== $target: fuzzing for ${SECONDS_EACH}s"
        if "$program" -max_total_time="$SECONDS_EACH" "${limits[@]}" \
            -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "$corpus" >"$log" 2>&1; then
            grep -E '^(Done|stat::number_of_executed_units)' "$log" | head -n 1
        else
            tail -n 60 "$log"
            saved=$(grep -oE "Test unit written to [^ ]+" "$log" | tail -n 1 | cut -d' ' -f5)
            echo "FAILED: $target found a fault; the input is saved as ${saved:-<see $log>}"
            echo "        reproduce: $program ${saved:-<input>}"
            echo "        after the fix, commit it as $corpus/$(basename "${saved:-crash}")"
            failed+=("$target")
        fi
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing failed: ${failed[*]}"
    exit 1
fi
echo "fuzzing passed: ${targets[*]}"
