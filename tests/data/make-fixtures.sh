#!/bin/sh
# Makes the MP3 fixtures of the model tests again with lame (3.100 made the committed
# ones). The tests read the committed files; their expected values were taken from
# these files' bytes, so check them after running this.
set -eu
cd "$(dirname "$0")"
# lame converts tag texts from the locale's encoding to Latin-1 ("Café" -> 0xE9).
export LC_ALL=C.UTF-8

# Raw 16-bit little-endian PCM on standard output: a 440 Hz tone of RATE Hz,
# CHANNELS channels and SECONDS seconds; "noisy" adds a little noise to the second half
# so that a VBR encoder varies the frame sizes. The noise is a fixed LCG: the same
# samples every run.
pcm() {
    python3 - "$@" <<'PY'
import math, struct, sys
rate, channels, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
noisy = len(sys.argv) > 4 and sys.argv[4] == "noisy"
seed = 12345
out = bytearray()
for i in range(int(rate * seconds)):
    v = 0.3 * math.sin(2 * math.pi * 440 * i / rate)
    if noisy:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        v += (0.05 if i > rate * seconds / 2 else 0.0) * (seed / 0x7FFFFFFF - 0.5)
    s = int(max(-1.0, min(1.0, v)) * 32767)
    out += struct.pack("<h", s) * channels
sys.stdout.buffer.write(out)
PY
}

RAW="-r --bitwidth 16 --signed --little-endian --quiet"

pcm 44100 2 1.1 | lame $RAW -s 44.1 --resample 44.1 -m s -b 128 --cbr -t - cbr-mpeg1-128k-stereo.mp3
pcm 22050 1 2.5 | lame $RAW -s 22.05 --resample 22.05 -m m -b 24 --cbr -t - cbr-mpeg2-22k-mono.mp3
pcm 8000 1 3 | lame $RAW -s 8 --resample 8 -m m -b 8 --cbr -t -p - cbr-mpeg25-8k-mono-crc.mp3
pcm 48000 2 1 | lame $RAW -s 48 --resample 48 -m j -b 64 --cbr - info-mpeg1-48k-joint.mp3
pcm 44100 2 2.2 noisy | lame $RAW -s 44.1 -m s -V 9 -B 56 --resample 44.1 - vbr-mpeg1-stereo.mp3
pcm 22050 1 3 noisy | lame $RAW -s 22.05 --resample 22.05 -m m -V 9 -B 24 -p - vbr-mpeg2-mono-crc.mp3
pcm 32000 1 1 | lame $RAW -s 32 --resample 32 -m m -b 32 --cbr -t -c --id3v1-only --tt "Café Tone" \
    --ta "Kelvane Fixtures" --tl "Encoder Samples" --ty 2024 --tc "made by lame" --tn 7 \
    --tg Jazz - id3v1-mpeg1-32k-mono.mp3
pcm 44100 2 1 | lame $RAW -s 44.1 --resample 24 -m d -b 64 --cbr -o --id3v2-only --tt "Front Tag" \
    --ta "Kelvane Fixtures" - id3v2-mpeg2-24k-dual.mp3
