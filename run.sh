#!/usr/bin/env bash
# Builds the client and starts it against the demo service: the fake service serves
# demo/ on an ephemeral port of 127.0.0.1 (and the demo videos, made once into the build
# folder), a bundle folder points the client at it, and the service stops when the
# client exits.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh

BUILD=build
# VYRO_BUILD_JOBS caps the compile jobs (every core by default) on a shared machine.
JOBS=${VYRO_BUILD_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYRO_BUILD_TESTS=ON -DVYRO_BUILD_BENCH=OFF -DVYRO_TEST_HOOKS=OFF
cmake --build "$BUILD" -j "$JOBS" --target VyroTV vyro_fakeservice
bash scripts/make-demo-media.sh "$BUILD/demo-media"

WORK=$(mktemp -d -t vyrotv-demo.XXXXXX)
SERVICE_PID=
cleanup() {
    if [[ -n "$SERVICE_PID" ]]; then
        kill "$SERVICE_PID" 2>/dev/null || true
        wait "$SERVICE_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# The sign-in key is made for this run only; the client accepts no other certificate.
openssl req -x509 -nodes -days 2 -subj /CN=vyrotv-demo -newkey rsa:2048 \
    -keyout "$WORK/signin.key" -out "$WORK/signin.pem" 2>/dev/null
PIN=$(openssl x509 -in "$WORK/signin.pem" -outform DER | sha256sum | cut -d' ' -f1)

"$BUILD/tests/support/vyro_fakeservice" --root demo --media "$BUILD/demo-media" \
    --port 0 --port-file "$WORK/port" \
    --rsa-key "$WORK/signin.key" --rsa-cert "$WORK/signin.pem" \
    >"$WORK/service.log" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 100); do
    [[ -s "$WORK/port" ]] && break
    sleep 0.05
done
if [[ ! -s "$WORK/port" ]]; then
    echo "run.sh: the demo service did not start" >&2
    cat "$WORK/service.log" >&2
    exit 1
fi
BASE="http://127.0.0.1:$(tr -d '[:space:]' <"$WORK/port")"
echo "demo service on $BASE (log: $WORK/service.log)"

BUNDLE="$WORK/bundle"
mkdir -p "$BUNDLE"
plist() { # name, then key/value pairs (string values)
    local name=$1; shift
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
        echo '<plist version="1.0"><dict>'
        while (($#)); do
            echo "  <key>$1</key><string>$2</string>"
            shift 2
        done
        echo '</dict></plist>'
    } >"$BUNDLE/$name.plist"
}
cat >"$BUNDLE/NetworkConfig.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>version</key><string>1.0</string>
  <key>reviewMode</key><integer>0</integer>
  <key>developmentEnvironment</key><false/>
  <key>logLevel</key><integer>0</integer>
  <key>logEnabled</key><false/>
  <key>baseUrl</key><string>$BASE/</string>
  <key>developmentBaseUrl</key><string>$BASE/</string>
  <key>requestTiemout</key><integer>30</integer>
  <key>canStatistics</key><true/>
</dict></plist>
PLIST
cat >"$BUNDLE/StatisticsConfig.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>version</key><string>1.0</string>
  <key>reviewMode</key><integer>0</integer>
  <key>developmentEnvironment</key><false/>
  <key>logLevel</key><integer>0</integer>
  <key>logEnabled</key><false/>
  <key>enableCatchException</key><true/>
  <key>baseUrl</key><string>$BASE/stat/</string>
  <key>developmentBaseUrl</key><string>$BASE/stat/</string>
</dict></plist>
PLIST
plist ServiceConfig guidBaseUrl "$BASE" liveLogBaseUrl "$BASE/livelog" \
    cdnStatisticsBaseUrl "$BASE/cdnstat" crashReportUrl "$BASE/crash/report" \
    accountWebBaseUrl "$BASE/account/" purchaseUrl "$BASE/purchase/" \
    rsaCertificateSha256 "$PIN"

set +e
VYROTV_BUNDLE_DIR="$BUNDLE" "$BUILD/VyroTV" "$@"
CODE=$?
set -e
exit $CODE
