#!/usr/bin/env bash
# Makes the movie targets' seeds with Debian's ffmpeg program: a few tiny MPEG-1 movies, so that a
# run of the decoder stays short. Usage: make_movie_seeds.sh FFMPEG OUTDIR
#   pattern.mpg   48x32, 6 frames of a moving pattern, I, P and B frames, a system stream
#   audio.mpg     32x32, 4 flat frames with MPEG audio layer II, a system stream
#   flat.m1v      16x16, 3 flat frames, a video elementary stream
#   short.mpg     the first two thirds of pattern.mpg
set -euo pipefail
ffmpeg=$1
out=$2
mkdir -p "$out"
cd "$out"
run() { "$ffmpeg" -nostdin -hide_banner -loglevel error -y "$@"; }
exact=(-fflags +bitexact -flags +bitexact)
run -f lavfi -i "testsrc2=s=48x32:r=25:d=0.24" -f mpeg -c:v mpeg1video -q:v 8 -g 6 -bf 2 "${exact[@]}" pattern.mpg
run -f lavfi -i "color=c=0x3050D0:s=32x32:r=25:d=0.16" -f lavfi -i "sine=f=440:r=22050:d=0.16" -f mpeg \
  -c:v mpeg1video -q:v 8 -c:a mp2 -b:a 64k -muxpreload 0 -muxdelay 0 "${exact[@]}" audio.mpg
run -f lavfi -i "color=c=0xC03020:s=16x16:r=25:d=0.12" -f mpeg1video -c:v mpeg1video -q:v 8 "${exact[@]}" flat.m1v
size=$(stat -c %s pattern.mpg)
head -c $((size * 2 / 3)) pattern.mpg >short.mpg
