#!/usr/bin/env bash
# Makes the demo's videos listed in demo/media.txt into the folder given, once: a video
# already there is kept, so only the first ./run.sh pays for it. Each is a test pattern
# with a tone, its size written on it, so a definition change shows.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:?usage: make-demo-media.sh <folder>}
mkdir -p "$OUT"

FONT=$(fc-match -f '%{file}' sans 2>/dev/null || true)
while read -r name width height seconds; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    [[ -s "$OUT/$name" ]] && continue
    echo "making demo video $name (${width}x${height}, ${seconds} s)"
    partial="$OUT/.$name.part.mp4"
    video="testsrc2=size=${width}x${height}:rate=25:duration=$seconds"
    label=""
    if [[ -n "$FONT" ]]; then
        label=",drawtext=fontfile=$FONT:text=${height}p:fontsize=$((height / 8)):fontcolor=white:box=1:boxcolor=black@0.5:x=(w-tw)/2:y=h/10"
    fi
    make() { # video filter
        ffmpeg -nostdin -hide_banner -loglevel error -y \
            -f lavfi -i "$1" \
            -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds" \
            -c:v libx264 -preset ultrafast -crf 30 -pix_fmt yuv420p -g 50 \
            -c:a aac -b:a 64k -shortest -movflags +faststart -f mp4 "$partial"
    }
    # Without a usable font the pattern goes unlabelled rather than not at all.
    make "$video$label" || make "$video"
    mv -f "$partial" "$OUT/$name"
done <demo/media.txt
