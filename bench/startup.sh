#!/usr/bin/env bash
# Start-up scenario. Each run launches the client twice with one fresh HOME (a first launch
# with empty caches, then a later launch that finds the GUID, the settings and the answer
# cache), and an empty Qt window, all alternating so a load that comes and goes falls on
# each alike. It prints:
# - the client's own start-up trace (VYROTV_STARTUP_TRACE): the median time from the launch
#   to each milestone (main, application object, keyring, main window built, each request
#   sent...) and the processor time used by then, beside the empty window's;
# - the launch to the hot-words request (the first API request the main window sends) as
#   the client traces it, against the empty window shown (its event loop running), in time
#   and in processor time (which a loaded machine stretches less): the target is at most
#   60 ms more;
# - the launch to the demo service seeing that request, and the client's resident memory
#   once idle.
# It runs inside a private D-Bus session with an unlocked keyring, as a desktop session has
# (unless one is given in DBUS_SESSION_BUS_ADDRESS). Use a release build:
#   bench/startup.sh [build-folder] [runs]
set -euo pipefail
SCRIPT=$(realpath "$0")
cd "$(dirname "$SCRIPT")/.."
BUILD=$(realpath "${1:-build}")
RUNS=${2:-9}

if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && -z "${VYRO_STARTUP_SESSION:-}" ]] &&
    command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
    export VYRO_STARTUP_SESSION=1
    exec dbus-run-session -- bash -c \
        'printf "%s" vyrotv-bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null
         exec "$0" "$@"' "$SCRIPT" "$BUILD" "$RUNS" 2> >(grep -v "Failed to set fd limit" >&2)
fi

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

now_ns() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR) print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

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

# start <program> <home> <trace>: starts a program in the background the one way both the
# client and the empty window are started, so that the launch costs each the same; the
# time of the launch is taken just before the shell forks.
start() {
    local start
    start=$(now_ns)
    HOME="$2" XDG_RUNTIME_DIR="$2/runtime" XDG_CONFIG_HOME="$2/.config" \
        XDG_CACHE_HOME="$2/.cache" XDG_STATE_HOME="$2/.local/state" \
        VYROTV_BUNDLE_DIR="$WORK/bundle" VYROTV_STARTUP_TRACE="$start" \
        "$1" >/dev/null 2>"$3" &
    CLIENT_PID=$!
}

# launch <kind> <run> <home>: one client launch until the service has seen its hot-words
# request; the trace goes to $WORK/<kind>.<run>.trace, the wall time to $WORK/<kind>.wall.
launch() {
    local kind=$1 run=$2 home=$3 start seen=
    # One watcher waits for the request's line in the service's log. It is set up before
    # the launch and forks nothing while the client starts: a loop that polled the log
    # with a process every few milliseconds slowed the client's own start by a third.
    # (tail ends with this script at the latest.)
    coproc WATCH {
        grep -m1 -q "getHotWords" < <(exec tail -n0 --pid=$$ -f "$WORK/service.log") && now_ns
    }
    sleep 0.2
    start=$(now_ns)
    start "$CLIENT" "$home" "$WORK/$kind.$run.trace"
    read -t 4 -r seen <&"${WATCH[0]}" || true
    [[ -n "$seen" ]] || { echo "$kind run $run: no hot-words request within 4 s" >&2; exit 1; }
    echo $(((seen - start) / 1000000)) >>"$WORK/$kind.wall"
    sleep 0.3 # the trace's last lines
}

stop_client() {
    kill "$CLIENT_PID"
    wait "$CLIENT_PID" 2>/dev/null || true
    CLIENT_PID=
}

rss_kb=0
for run in $(seq "$RUNS"); do
    home="$WORK/home$run"
    mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
    launch first "$run" "$home"
    stop_client
    launch later "$run" "$home"
    if ((run == RUNS)); then
        sleep 2
        rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$CLIENT_PID/status")
    fi
    stop_client
    start "$EMPTY" "$home" "$WORK/empty.$run.trace"
    wait "$CLIENT_PID"
    CLIENT_PID=
done

# The medians of each milestone over the runs (time since the launch, processor time used
# so far), in time order; a milestone met again in one launch is counted apart ("keyring
# answered #2"); the requests after the hot-words one (pictures and the like) are left out.
milestones() {
    awk '/^startup:/ {
            name = $0; sub(/^startup: +[0-9.]+ +[0-9.]+ /, "", name)
            if (FILENAME != file) { file = FILENAME; delete count }
            if (++count[name] > 1) name = name " #" count[name]
            if (!(name in wall)) order[++n] = name
            wall[name] = wall[name] " " $2; cpu[name] = cpu[name] " " $3
        }
        END { for (i = 1; i <= n; i++) print order[i] "\t" wall[order[i]] "\t" cpu[order[i]] }' \
        "$WORK/$1".*.trace |
        while IFS=$'\t' read -r name wall cpu; do
            printf '%s\t%s\t%s\n' "$name" "$(printf '%s\n' $wall | median)" \
                "$(printf '%s\n' $cpu | median)"
        done | sort -t$'\t' -k2 -g | awk -F'\t' '
            { printf "    %8.1f ms  %8.1f ms  %s\n", $2, $3, $1 }
            /getHotWords/ { exit }'
}
# column <kind> <milestone pattern> <field>: the median of one milestone's field (2: time,
# 3: processor time) over the runs.
column() {
    grep -h "^startup: .*$2" "$WORK/$1".*.trace | awk -v f="$3" '{print $f}' | median
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $RUNS runs"
for kind in first later empty; do
    case $kind in
    first) echo "first launch (fresh HOME), medians:" ;;
    later) echo "later launch (same HOME), medians:" ;;
    empty) echo "empty Qt window, medians:" ;;
    esac
    echo "     since launch  processor  milestone"
    milestones "$kind"
done
for field in 2 3; do
    ((field == 2)) && what="time since the launch" || what="processor time"
    empty=$(column empty "event loop running" "$field")
    for kind in first later; do
        client=$(column "$kind" "request sent: .*getHotWords" "$field")
        echo "$kind launch, $what: hot-words request sent at $client ms, empty window shown at" \
            "$empty ms: $(awk -v c="$client" -v e="$empty" 'BEGIN { printf "%.1f", c - e }') ms over" \
            "(target: at most 60)"
    done
done
for kind in first later; do
    echo "$kind launch: the service saw the hot-words request after" \
        "$(median <"$WORK/$kind.wall") ms (runs: $(tr '\n' ' ' <"$WORK/$kind.wall"))"
done
echo "client resident memory when idle: $((rss_kb / 1024)) MB (target: at most 60 MB)"
