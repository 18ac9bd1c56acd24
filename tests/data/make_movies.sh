#!/usr/bin/env bash
# Makes the movie fixtures with Debian's ffmpeg program, into the build tree (nothing binary is
# committed). Usage: make_movies.sh FFMPEG OUTDIR test|bench
#
# test: one second at 25 fps (25 frames) of flat colours, a new colour every 5 frames:
#   C03020 20A040 3050D0 E0E040 808080 (RGB). Encoded at the best quantiser, they decode to within
#   2 of these values in every channel (the YUV rounding; checked with this ffmpeg's own decode).
#     flat_320x240.mpg, flat_800x600.mpg, flat_330x240.mpg   system streams without sound
#     flat_320x240_audio.mpg, flat_800x600_audio.mpg         with MPEG audio layer II, 44100 Hz
#                                                             stereo, 440 Hz left and 660 Hz right
#     flat_320x240_audio_tight.mpg   flat_320x240_audio.mpg muxed without preload and delay, so
#                              that each piece of sound lies next to its picture in the file (the
#                              default mux puts the tiny flat pictures far ahead of their sound);
#                              its sound decodes to flat_320x240_audio.s16 as well
#     flat_320x240.m1v                                       the video alone (elementary stream)
#     pattern_330x240.mpg      a moving test pattern, where rows and chroma must line up exactly;
#                              I, P and B frames, so decoding order is not showing order
#     flat_320x240_audio_cut.mpg   the first 40 % of flat_320x240_audio.mpg
#     not_mpeg.mpg             a PNG picture under a movie's name
#     mpeg2_320x240.mpg, sound_only.mpg   system streams with MPEG-2 video, and with sound alone
#   and what ffmpeg itself decodes from them, to compare against:
#     *.frame0.bgra            the first frame as 32-bit BGRA
#     pattern_330x240.frame14.bgra   a B frame
#     pattern_330x240.frame0.800x600.bgra   the first frame stretched to 800x600 by ffmpeg's
#                              nearest-pixel scaler, from its own decode
#     flat_320x240_audio.s16   all of the sound as interleaved signed 16-bit samples
# bench: four seconds of a moving test pattern with noise (every macroblock coded), I, P and B
#   frames, the way a game's movie is made: bench_320x240.mpg at 1.15 Mbit/s, bench_800x600.mpg at
#   4 Mbit/s.
set -euo pipefail

ffmpeg=$1
out=$2
set_name=$3
mkdir -p "$out"
cd "$out"

run() { "$ffmpeg" -nostdin -hide_banner -loglevel error -y "$@"; }
# Identical bytes on every build: no encoder version strings in the streams.
exact=(-fflags +bitexact -flags +bitexact)

flat_video() {  # WIDTHxHEIGHT -> a filter graph ending in [v]
  local size=$1 graph="" labels="" i=0
  for colour in 0xC03020 0x20A040 0x3050D0 0xE0E040 0x808080; do
    graph+="color=c=${colour}:s=${size}:r=25:d=0.2[c$i];"
    labels+="[c$i]"
    i=$((i + 1))
  done
  echo "${graph}${labels}concat=n=5:v=1:a=0[v]"
}
# The encoder takes layer II frames of 1152 samples.
tone="aevalsrc=sin(440*2*PI*t)*0.5|sin(660*2*PI*t)*0.5:s=44100:d=1,asetnsamples=n=1152:p=0[a]"
video=(-c:v mpeg1video -q:v 1 -g 25)

if [ "$set_name" = test ]; then
  for size in 320x240 800x600 330x240; do
    run -filter_complex "$(flat_video $size)" -map "[v]" -f mpeg "${video[@]}" "${exact[@]}" "flat_$size.mpg"
  done
  for size in 320x240 800x600; do
    run -filter_complex "$(flat_video $size);$tone" -map "[v]" -map "[a]" -f mpeg "${video[@]}" \
      -c:a mp2 -b:a 192k "${exact[@]}" "flat_${size}_audio.mpg"
  done
  run -filter_complex "$(flat_video 320x240);$tone" -map "[v]" -map "[a]" -f mpeg "${video[@]}" -c:a mp2 -b:a 192k \
    -muxpreload 0 -muxdelay 0 "${exact[@]}" flat_320x240_audio_tight.mpg
  run -filter_complex "$(flat_video 320x240)" -map "[v]" -f mpeg1video "${video[@]}" "${exact[@]}" flat_320x240.m1v
  run -f lavfi -i "testsrc2=s=330x240:r=25:d=1" -f mpeg -c:v mpeg1video -q:v 2 -g 12 -bf 2 "${exact[@]}" \
    pattern_330x240.mpg
  size=$(stat -c %s flat_320x240_audio.mpg)
  head -c $((size * 2 / 5)) flat_320x240_audio.mpg >flat_320x240_audio_cut.mpg
  run -f lavfi -i "color=c=0xC03020:s=64x48:d=0.04" -frames:v 1 -c:v png -f image2 -update 1 not_mpeg.mpg
  run -filter_complex "$(flat_video 320x240)" -map "[v]" -f mpeg -c:v mpeg2video -q:v 1 -g 25 "${exact[@]}" \
    mpeg2_320x240.mpg
  run -filter_complex "$tone" -map "[a]" -f mpeg -c:a mp2 -b:a 192k "${exact[@]}" sound_only.mpg

  for name in flat_320x240 flat_800x600 flat_330x240 pattern_330x240; do
    run -i "$name.mpg" -frames:v 1 -f rawvideo -pix_fmt bgra "$name.frame0.bgra"
  done
  run -i pattern_330x240.mpg -vf "select=eq(n\,14)" -fps_mode passthrough -frames:v 1 -f rawvideo -pix_fmt bgra \
    pattern_330x240.frame14.bgra
  run -f rawvideo -pix_fmt bgra -s 330x240 -i pattern_330x240.frame0.bgra -vf scale=800:600:flags=neighbor \
    -f rawvideo -pix_fmt bgra pattern_330x240.frame0.800x600.bgra
  run -i flat_320x240_audio.mpg -vn -f s16le -c:a pcm_s16le flat_320x240_audio.s16
elif [ "$set_name" = bench ]; then
  for case in 320x240:1150k:320k 800x600:4M:1835k; do
    IFS=: read -r size rate buffer <<<"$case"
    run -f lavfi -i "testsrc2=s=$size:r=25:d=4,noise=alls=12:allf=t" -f mpeg -c:v mpeg1video -b:v "$rate" \
      -maxrate "$rate" -bufsize "$buffer" -g 15 -bf 2 "${exact[@]}" "bench_$size.mpg"
  done
else
  echo "make_movies.sh: unknown set '$set_name'" >&2
  exit 1
fi
