#!/bin/sh
# Makes the sample service's media in the folder given: a 4-second test
# picture with a tone, as one HLS stream per definition (1-second segments)
# and as one MP4 file. Tiny frames keep it fast and small.
#   nor (fluent) 64x36, high 96x54, super 128x72, ori (original) 160x90
set -eu
out="$1"
mkdir -p "$out"
cd "$out"
src() {
  echo -f lavfi -i "testsrc=size=$1:rate=10:duration=4" -f lavfi -i "sine=frequency=440:duration=4"
}
enc="-c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv420p -c:a aac -b:a 32k -shortest"
for pair in nor:64x36 high:96x54 super:128x72 ori:160x90; do
  name=${pair%%:*}
  size=${pair#*:}
  # shellcheck disable=SC2046,SC2086
  ffmpeg -nostdin -hide_banner -loglevel error -y $(src "$size") $enc -f hls -hls_time 1 -hls_list_size 0 \
    -hls_playlist_type vod -hls_segment_filename "$name%d.ts" "$name.m3u8"
done
# shellcheck disable=SC2046,SC2086
ffmpeg -nostdin -hide_banner -loglevel error -y $(src 96x54) $enc -movflags +faststart whole.mp4
touch media.stamp
