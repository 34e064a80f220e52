#!/usr/bin/env bash
# Start-up scenario: from launching the client (fresh HOME, empty caches) to the demo
# service seeing the hot-words request the main window sends when it loads, median of
# several runs, beside an empty Qt window's start; then the client's resident memory once
# idle. Use a release build: bench/startup.sh [build-folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
RUNS=${2:-7}
CLIENT="$BUILD/VyroTV"
SERVICE="$BUILD/tests/support/vyro_fakeservice"
EMPTY="$BUILD/test-helpers/app_helper_emptywindow"
for f in "$CLIENT" "$SERVICE" "$EMPTY"; do
    [[ -x "$f" ]] || { echo "missing $f (build the client and the tests first)" >&2; exit 1; }
done
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

WORK=$(mktemp -d -t vyrotv-bench.XXXXXX)
SERVICE_PID=
CLIENT_PID=
cleanup() {
    [[ -n "$CLIENT_PID" ]] && kill "$CLIENT_PID" 2>/dev/null || true
    [[ -n "$SERVICE_PID" ]] && kill "$SERVICE_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

"$SERVICE" --root demo --port-file "$WORK/port" >"$WORK/service.log" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 200); do [[ -s "$WORK/port" ]] && break; sleep 0.02; done
BASE="http://127.0.0.1:$(tr -d '[:space:]' <"$WORK/port")"
mkdir -p "$WORK/bundle"
for name in NetworkConfig StatisticsConfig ServiceConfig; do
    {
        echo '<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>'
        case $name in
        NetworkConfig) echo "<key>version</key><string>1.0</string><key>reviewMode</key><integer>0</integer>
<key>developmentEnvironment</key><false/><key>logLevel</key><integer>0</integer><key>logEnabled</key><false/>
<key>baseUrl</key><string>$BASE/</string><key>developmentBaseUrl</key><string>$BASE/</string>
<key>canStatistics</key><true/>" ;;
        StatisticsConfig) echo "<key>baseUrl</key><string>$BASE/stat/</string>" ;;
        ServiceConfig) echo "<key>guidBaseUrl</key><string>$BASE</string><key>crashReportUrl</key><string>$BASE/crash/report</string>" ;;
        esac
        echo '</dict></plist>'
    } >"$WORK/bundle/$name.plist"
done

client_times=()
empty_times=()
rss_kb=0
for run in $(seq "$RUNS"); do
    home="$WORK/home$run"
    mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
    before=$(grep -c "getHotWords" "$WORK/service.log" || true)
    start=$(now_ms)
    HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/.config" \
        XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
        VYROTV_BUNDLE_DIR="$WORK/bundle" "$CLIENT" >/dev/null 2>&1 &
    CLIENT_PID=$!
    seen=
    for _ in $(seq 2000); do
        if (($(grep -c "getHotWords" "$WORK/service.log" || true) > before)); then
            seen=$(now_ms)
            break
        fi
        sleep 0.002
    done
    [[ -n "$seen" ]] || { echo "run $run: no hot-words request within 4 s" >&2; exit 1; }
    client_times+=($((seen - start)))
    if ((run == RUNS)); then
        sleep 2
        rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$CLIENT_PID/status")
    fi
    kill "$CLIENT_PID"; wait "$CLIENT_PID" 2>/dev/null || true
    CLIENT_PID=

    start=$(now_ms)
    HOME="$home" "$EMPTY" >/dev/null 2>&1
    empty_times+=($(($(now_ms) - start)))
done

echo "client start to hot-words request: median $(printf '%s\n' "${client_times[@]}" | median) ms (runs: ${client_times[*]})"
echo "empty Qt window shown and ended:   median $(printf '%s\n' "${empty_times[@]}" | median) ms (runs: ${empty_times[*]})"
echo "client resident memory when idle:  $((rss_kb / 1024)) MB"
echo "targets: under 200 ms to the hot-words request, under 100 MB resident"
