#!/usr/bin/python3
"""Makes the comparison corpus in OUT: small MPEG audio files from lame, twolame and
ffmpeg over versions, layers, rates, modes, bit rate control, VBR headers and tags (an
ID3v2 cover of 100 to 600 kB among them), and OUT/manifest.json saying how each file was
made.

usage: corpus.py OUT [--jobs N] [--seed S]
"""
import argparse
import concurrent.futures
import json
import os
import random
import struct
import subprocess
import tempfile

# Sampling rates by MPEG version.
RATES = {"1": [32000, 44100, 48000], "2": [16000, 22050, 24000], "2.5": [8000, 11025, 12000]}
VERSION_OF_RATE = {r: v for v, rates in RATES.items() for r in rates}
# Constant bit rates (kbit/s) the encoders are given, by version and layer.
CBR = {("1", 3): [64, 128, 192, 320], ("2", 3): [32, 64, 96, 160], ("2.5", 3): [8, 16, 32, 64],
       ("1", 2): [96, 192, 256, 384], ("2", 2): [32, 64, 96, 160]}
# Mono layer II stops at 192 kbit/s; shine takes only the common rates.
MONO_LAYER2 = [64, 96, 128, 192]
SHINE = [64, 128]
LAME_MODE = {"stereo": "s", "joint": "j", "dual": "d", "mono": "m"}

TITLES = ["Café del Mar", "Mötley Song", "Ñandú", "Night Train", "Über alles gut", "Blue",
          "A Long Title Of Exactly 28 c", "Straße", "Tom's Diner", "Élan vital"]
ARTISTS = ["Björk Tester", "The Encoders", "Zoë & Ana", "Quartet", "Ensemble Øst", "Mr. Ad"]
ALBUMS = ["Samples", "Frames & Headers", "Déjà vu", "Live", "Corpus One"]
COMMENTS = ["made for comparison", "ok", "naïve", "take 2", "x"]
GENRES = [(0, "Blues"), (8, "Jazz"), (13, "Pop"), (17, "Rock"), (24, "Soundtrack"), (32, "Classical")]


def raw_source(folder, rate, channels):
    """Seven seconds of a tone with pink noise (so VBR has something to vary) as s16le."""
    path = os.path.join(folder, "src-%d-%d.raw" % (rate, channels))
    if not os.path.exists(path):
        layout = "mono" if channels == 1 else "stereo"
        subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                        "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=%d:duration=7" % rate,
                        "-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.2:sample_rate=%d:duration=7" % rate,
                        "-filter_complex", "amix=inputs=2,aformat=channel_layouts=%s" % layout,
                        "-f", "s16le", path], check=True)
    return path


def pcm(folder, rate, channels, seconds):
    with open(raw_source(folder, rate, channels), "rb") as f:
        return f.read(int(seconds * rate) * 2 * channels)


# ---------------------------------------------------------------------------------------
# Tags made here for the layer II files, whose encoders write none.

def id3v1(tag):
    def field(text, size):
        return text.encode("cp1252", "replace")[:size].ljust(size, b"\0")
    return (b"TAG" + field(tag["title"], 30) + field(tag["artist"], 30) + field(tag["album"], 30)
            + field(tag["year"], 4) + field(tag["comment"], 28) + b"\0"
            + bytes([tag["track"], tag["genre"]]))


def picture(size, seed):
    """Bytes as a JPEG's look to a frame search: every value, sync patterns among them."""
    return random.Random(seed).randbytes(size)


def id3v2(tag, cover=0):
    def frame(fid, body):
        return fid.encode() + struct.pack(">I", len(body)) + b"\0\0" + body
    def text(fid, value):
        return frame(fid, b"\0" + value.encode("latin-1"))
    body = (text("TIT2", tag["title"]) + text("TPE1", tag["artist"]) + text("TALB", tag["album"])
            + text("TYER", tag["year"]) + text("TRCK", str(tag["track"]))
            + text("TCON", "(%d)" % tag["genre"])
            + text("TPE2", tag.get("albumartist", "")) + text("TPOS", tag.get("disc", ""))
            + frame("COMM", b"\0eng\0" + tag["comment"].encode("latin-1")))
    if cover:
        # A front cover, as taggers and shops put it in: the bulk of the file.
        body += frame("APIC", b"\0image/jpeg\0\x03\0" + picture(cover, cover + tag["track"]))
    n = len(body)
    size = bytes([(n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127])  # syncsafe
    return b"ID3\x03\x00\x00" + size + body


def add_tags(path, tags, tag, cover=0):
    with open(path, "rb") as f:
        data = f.read()
    if tags in ("v2", "both"):
        data = id3v2(tag, cover) + data
    if tags in ("v1", "both"):
        data += id3v1(tag)
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------------------------------
# A VBRI header, which no encoder of the corpus writes: an extra first frame with the
# frame count, as the encoders that write one do.

FRAME_BITRATE = {"1": (9, 128), "2": (8, 64), "2.5": (8, 64)}  # index, kbit/s


def add_vbri(path, version):
    with open(path, "rb") as f:
        data = f.read()
    first = struct.unpack(">I", data[:4])[0]
    index, kbps = FRAME_BITRATE[version]
    header = (first & ~(0xF << 12) & ~(1 << 9)) | (index << 12) | (1 << 16)  # no padding, no CRC
    rate = [44100, 48000, 32000][(first >> 10) & 3] // {"1": 1, "2": 2, "2.5": 4}[version]
    length = (144 if version == "1" else 72) * kbps * 1000 // rate
    frames, offset = 0, 0
    while offset + 4 <= len(data):
        w = struct.unpack(">I", data[offset:offset + 4])[0]
        if w & 0xFFE00000 != 0xFFE00000:
            break
        br = [[0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
              [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]][version != "1"][(w >> 12) & 15]
        if br == 0:
            break
        offset += (144 if version == "1" else 72) * br * 1000 // rate + ((w >> 9) & 1)
        frames += 1
    vbri = b"VBRI" + struct.pack(">HHHIIHHHH", 1, 1105, 75, len(data) + length, frames, 0, 1, 2, 1)
    info = bytearray(length)
    info[0:4] = struct.pack(">I", header)
    info[36:36 + len(vbri)] = vbri
    with open(path, "wb") as f:
        f.write(bytes(info) + data)


# ---------------------------------------------------------------------------------------
# The plan: every combination of the main parameters once, each with random texts and a
# random length.

def plan(rng):
    jobs = []

    def add(**job):
        job["seconds"] = round(rng.uniform(0.6, 6.5), 2)
        job["tag"] = {"title": rng.choice(TITLES), "artist": rng.choice(ARTISTS), "album": rng.choice(ALBUMS),
                      "year": str(rng.randint(1960, 2025)), "comment": rng.choice(COMMENTS),
                      "track": rng.randint(1, 30), "genre": rng.choice(GENRES)[0],
                      "albumartist": rng.choice(ARTISTS), "disc": "%d/2" % rng.randint(1, 2)}
        jobs.append(job)

    tag_kinds = ["none", "v1", "v2", "both"]
    # lame: layer III, every version, CBR with and without its Info header, VBR, ABR,
    # VBR without a header and with a VBRI header.
    for version, rates in RATES.items():
        for rate in rates:
            for mode in ["mono", "stereo", "joint", "dual"]:
                for control in ["cbr", "cbr-noheader", "vbr", "vbr-low", "abr", "vbr-noheader", "vbri"] * 2:
                    for tags in tag_kinds:
                        if control == "vbri" and tags in ("v2", "both"):
                            continue  # the VBRI frame is put in front, where the ID3v2 block is
                        add(encoder="lame", version=version, layer=3, rate=rate, mode=mode, control=control,
                            bitrate=rng.choice(CBR[(version, 3)]), tags=tags)
    # twolame: layer II, MPEG-1 and MPEG-2, CBR and VBR (which has no header).
    for version in ["1", "2"]:
        for rate in RATES[version]:
            for mode in ["mono", "stereo", "joint", "dual"]:
                for control in ["cbr", "cbr", "vbr"]:
                    for tags in tag_kinds:
                        choices = MONO_LAYER2 if mode == "mono" and version == "1" else CBR[(version, 2)]
                        add(encoder="twolame", version=version, layer=2, rate=rate, mode=mode, control=control,
                            bitrate=rng.choice(choices), tags=tags)
    # ffmpeg's own layer II encoder, and lame and shine through ffmpeg, whose muxer
    # writes its own Info or Xing header and the tags.
    for version in ["1", "2"]:
        for rate in RATES[version]:
            for mode in ["mono", "stereo"]:
                for _ in range(2):
                    for tags in tag_kinds:
                        choices = MONO_LAYER2 if mode == "mono" and version == "1" else CBR[(version, 2)]
                        add(encoder="ffmpeg-mp2", version=version, layer=2, rate=rate, mode=mode, control="cbr",
                            bitrate=rng.choice(choices), tags=tags)
    for version, rates in RATES.items():
        for rate in rates:
            for mode in ["mono", "stereo", "joint"]:
                for control in ["cbr", "vbr", "abr"]:
                    for tags in tag_kinds:
                        add(encoder="ffmpeg-lame", version=version, layer=3, rate=rate, mode=mode, control=control,
                            bitrate=rng.choice(CBR[(version, 3)]), tags=tags)
    for rate in RATES["1"]:
        for mode in ["mono", "stereo"]:
            for _ in range(3):
                for tags in tag_kinds:
                    add(encoder="ffmpeg-shine", version="1", layer=3, rate=rate, mode=mode, control="cbr",
                        bitrate=rng.choice(SHINE), tags=tags)
    # lame's every kind of stream behind an ID3v2 tag with a cover of 100 to 600 kB, with
    # and without an ID3v1 block: the files people keep today.
    for version, rates in RATES.items():
        for mode in ["stereo", "mono"]:
            for control in ["cbr", "cbr-noheader", "vbr", "vbr-low", "abr", "vbr-noheader", "vbri"]:
                for cover in [100_000, 300_000, 600_000]:
                    for tags in ["cover", "cover+v1"]:
                        add(encoder="lame", version=version, layer=3, rate=rates[1], mode=mode, control=control,
                            bitrate=rng.choice(CBR[(version, 3)]), tags=tags, cover=cover)
    for n, job in enumerate(jobs):
        job["name"] = "%04d-%s-v%s-l%d-%d-%s-%s-%s.%s" % (
            n, job["encoder"], job["version"], job["layer"], job["rate"], job["mode"], job["control"],
            job["tags"], "mp2" if job["layer"] == 2 else "mp3")
    return jobs


def lame_tag_args(tags, tag):
    if tags in ("none", "cover", "cover+v1"):
        return []  # the cover tags are put on afterwards
    where = {"v1": ["--id3v1-only"], "v2": ["--id3v2-only"], "both": ["--add-id3v2"]}[tags]
    return where + ["--tt", tag["title"], "--ta", tag["artist"], "--tl", tag["album"], "--ty", tag["year"],
                    "--tc", tag["comment"], "--tn", str(tag["track"]), "--tg", str(tag["genre"])] + (
                        [] if tags == "v1" else ["--tv", "TPE2=" + tag["albumartist"], "--tv", "TPOS=" + tag["disc"]])


def ffmpeg_tag_args(tags, tag):
    genre = dict(GENRES)[tag["genre"]]
    meta = ["-metadata", "title=" + tag["title"], "-metadata", "artist=" + tag["artist"],
            "-metadata", "album=" + tag["album"], "-metadata", "date=" + tag["year"],
            "-metadata", "comment=" + tag["comment"], "-metadata", "track=%d" % tag["track"],
            "-metadata", "genre=" + genre, "-metadata", "album_artist=" + tag["albumartist"],
            "-metadata", "disc=" + tag["disc"]]
    v2 = ["-id3v2_version", "3"] if tags in ("v2", "both") else ["-id3v2_version", "0"]
    v1 = ["-write_id3v1", "1"] if tags in ("v1", "both") else []
    return (meta if tags != "none" else []) + v2 + v1


def make(folder, job):
    out = os.path.join(folder, job["name"])
    channels = 1 if job["mode"] == "mono" else 2
    data = pcm(folder, job["rate"], channels, job["seconds"])
    enc, control, tag = job["encoder"], job["control"], job["tag"]
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
    if enc == "lame":
        khz = "%g" % (job["rate"] / 1000)
        args = ["lame", "-r", "-s", khz, "--resample", khz, "--bitwidth", "16", "--signed", "--little-endian",
                "--quiet", "-m", LAME_MODE[job["mode"]]]
        low = {"1": 64, "2": 32, "2.5": 16}[job["version"]]
        args += {"cbr": ["-b", str(job["bitrate"]), "--cbr"], "cbr-noheader": ["-b", str(job["bitrate"]), "--cbr", "-t"],
                 "vbr": ["-V", "2"], "vbr-low": ["-V", "7"], "abr": ["--abr", str(low * 2)],
                 "vbr-noheader": ["-V", "4", "-t"], "vbri": ["-V", "4", "-t"]}[control]
        args += lame_tag_args(job["tags"], tag) + ["-", out]
        subprocess.run(args, input=data, **quiet)
        if control == "vbri":
            add_vbri(out, job["version"])
        if job.get("cover"):
            add_tags(out, "both" if job["tags"] == "cover+v1" else "v2", tag, job["cover"])
    elif enc == "twolame":
        args = ["twolame", "-r", "-s", str(job["rate"]), "-N", str(channels), "-m", LAME_MODE[job["mode"]]]
        args += ["-b", str(job["bitrate"])] if control == "cbr" else ["-v", "-V", "5"]
        with tempfile.NamedTemporaryFile(dir=folder, suffix=".raw") as raw:
            raw.write(data)
            raw.flush()
            subprocess.run(args + [raw.name, out], **quiet)
        add_tags(out, job["tags"], tag)
    else:
        args = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "s16le",
                "-ar", str(job["rate"]), "-ac", str(channels), "-i", "-"]
        if enc == "ffmpeg-mp2":
            args += ["-c:a", "mp2", "-b:a", "%dk" % job["bitrate"], "-f", "mp2", out]
            subprocess.run(args, input=data, **quiet)
            add_tags(out, job["tags"], tag)
            return
        if enc == "ffmpeg-shine":
            args += ["-c:a", "libshine", "-b:a", "%dk" % job["bitrate"]]
        else:
            args += ["-c:a", "libmp3lame", "-joint_stereo", "1" if job["mode"] == "joint" else "0"]
            args += {"cbr": ["-b:a", "%dk" % job["bitrate"]], "vbr": ["-q:a", "4"],
                     "abr": ["-abr", "1", "-b:a", "%dk" % job["bitrate"]]}[control]
        args += ffmpeg_tag_args(job["tags"], tag) + ["-f", "mp3", out]
        subprocess.run(args, input=data, **quiet)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--seed", type=int, default=15)
    parser.add_argument("--sample", type=int, default=0, help="make only this many files, picked at random")
    a = parser.parse_args()
    os.makedirs(a.out, exist_ok=True)
    rng = random.Random(a.seed)
    jobs = plan(rng)
    if a.sample:
        jobs = sorted(rng.sample(jobs, min(a.sample, len(jobs))), key=lambda j: j["name"])
    for rate in sorted({j["rate"] for j in jobs}):
        for channels in (1, 2):
            raw_source(a.out, rate, channels)
    made = []
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for job, error in zip(jobs, pool.map(lambda j: safe_make(a.out, j), jobs)):
            if error:
                print("corpus: %s not made: %s" % (job["name"], error))
            else:
                made.append(job)
    for name in os.listdir(a.out):
        if name.endswith(".raw"):
            os.remove(os.path.join(a.out, name))
    with open(os.path.join(a.out, "manifest.json"), "w") as f:
        json.dump(made, f, indent=0, ensure_ascii=False)
    print("corpus: %d files in %s" % (len(made), a.out))


def safe_make(folder, job):
    try:
        make(folder, job)
        return None
    except subprocess.CalledProcessError as e:
        return str(e)


if __name__ == "__main__":
    main()
