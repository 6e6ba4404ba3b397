#!/usr/bin/python3
"""Reads every file of a corpus (corpus.py) with kelvane-cli, ffprobe, mediainfo and (for
the tags) mutagen and reports, per field, how often kelvane-cli agrees with each peer: the
texts the list shows (the ID3v2 tag where a file has no ID3v1 tag), the album artist, the
disc and whether a picture is there; every disagreement goes
to OUT/disagreements.tsv with its cause, and a summary of the causes is printed. Then it
shows how far each reader's playing time (mutagen's too) is from the length ffmpeg decodes.

usage: agree.py CORPUS KELVANE_CLI [--jobs N]
"""
import argparse
import collections
import concurrent.futures
import json
import os
import subprocess

FIELDS = ["sampling rate", "bit rate", "channel mode", "duration", "title", "artist", "album", "year",
          "comment", "track", "genre", "album artist", "disc", "picture"]
PEERS = ["ffprobe", "mediainfo", "mutagen"]
TAG_FIELDS = FIELDS[4:]
CBR_ROW = "bit rate, CBR files"
MODE_NAMES = ["stereo", "joint stereo", "dual channel", "mono"]


def chunks(items, n):
    for i in range(0, len(items), n):
        yield items[i:i + n]


def kelvane(cli, files):
    out = {}
    for part in chunks(files, 500):
        info = subprocess.run([cli, "info", "--json"] + part, capture_output=True, text=True, check=True).stdout
        genres = subprocess.run([cli, "format", "--json", "%GT,T%"] + part, capture_output=True, text=True,
                                check=True).stdout
        for name, line, genre in zip(part, info.splitlines(), genres.splitlines()):
            r = json.loads(line)
            # The texts the list shows: those of the ID3v1 tag, or of the ID3v2 tag where the
            # file has no ID3v1 tag; without either the fields hold placeholders.
            tagged = r.get("Tags", "V1" if r["Header"] == "TAG" else "") != ""
            v2 = r.get("ID3v2") or {}
            out[name] = {
                "sampling rate": r["SampleRate"], "bit rate": r["BitRate"], "channel mode": r["Mode"],
                "duration": r["Duration"],
                # Without a tag the fields hold placeholders ("[notag]", the file name).
                "title": r["Title"] if tagged else "", "artist": r["Artist"] if tagged else "",
                "album": r["Album"] if tagged else "", "year": r["Year"].strip("\0 ") if tagged else "",
                "comment": r["Comment"] if tagged else "", "track": r["Track"] if tagged else 0,
                "genre": json.loads(genre) if tagged else "",
                "album artist": v2.get("AlbumArtist", ""), "disc": track_number(v2.get("Disc")),
                "picture": "yes" if v2.get("Cover") else "no",
                "first header": r["FirstValidHeader"], "size": r["FileLength"],
            }
    return out


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def track_number(text):
    if not text:
        return 0
    head = str(text).split("/")[0].strip()
    return int(head) if head.isdigit() else 0


def genre_name(text):
    # ID3v2 writes a genre by number as "(13)" or "13"; the probes show the name or that.
    return (text or "").strip()


def ffprobe(name):
    run = subprocess.run(["ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", name],
                         capture_output=True, text=True)
    try:
        d = json.loads(run.stdout)
    except ValueError:
        return {}
    streams = [s for s in d.get("streams", []) if s.get("codec_type") == "audio"]
    s = streams[0] if streams else {}
    fmt = d.get("format", {})
    tags = {k.lower(): v for k, v in fmt.get("tags", {}).items()}
    channels = s.get("channels")
    pictures = [p for p in d.get("streams", []) if p.get("disposition", {}).get("attached_pic")]
    return {
        "sampling rate": int(s["sample_rate"]) if s.get("sample_rate") else None,
        "bit rate": number(s.get("bit_rate")),
        "channels": channels,
        "duration": number(fmt.get("duration")),
        "title": tags.get("title", ""), "artist": tags.get("artist", ""), "album": tags.get("album", ""),
        "year": tags.get("date", ""), "comment": tags.get("comment", ""),
        "track": track_number(tags.get("track")), "genre": genre_name(tags.get("genre")),
        "album artist": tags.get("album_artist", ""), "disc": track_number(tags.get("disc")),
        "picture": "yes" if pictures else "no",
    }


def mediainfo(files):
    out = {}
    for part in chunks(files, 200):
        run = subprocess.run(["mediainfo", "--Output=JSON"] + part, capture_output=True, text=True)
        d = json.loads(run.stdout)
        for media in (d if isinstance(d, list) else [d]):
            m = media.get("media") or {}
            tracks = m.get("track", [])
            g = next((t for t in tracks if t.get("@type") == "General"), {})
            a = next((t for t in tracks if t.get("@type") == "Audio"), {})
            name = m.get("@ref", "")
            out[os.path.abspath(name)] = {
                "sampling rate": int(number(a["SamplingRate"])) if a.get("SamplingRate") else None,
                "bit rate": number(a.get("BitRate")),
                "mode name": a.get("Format_Settings_Mode"), "channels": number(a.get("Channels")),
                "duration": number(g.get("Duration")),
                "title": g.get("Title", ""), "artist": g.get("Performer", ""), "album": g.get("Album", ""),
                "year": g.get("Recorded_Date", ""), "comment": g.get("Comment", ""),
                "track": track_number(g.get("Track_Position")), "genre": genre_name(g.get("Genre")),
                "album artist": g.get("Album_Performer", ""), "disc": track_number(g.get("Part_Position")),
                "picture": "yes" if g.get("Cover") == "Yes" else "no",
            }
    return out


def peer_mode(peer, p):
    """The channel mode a peer states, as kelvane-cli numbers it; None when it states none."""
    if peer == "mediainfo":
        named = {"Joint stereo": 1, "Dual mono": 2}.get(p.get("mode name") or "")
        if named is not None:
            return named
    channels = p.get("channels")
    if channels is None:
        return None
    return 3 if channels == 1 else 0


def compare(field, k, p, peer):
    """(agrees, kelvane value, peer value); the peer value None when the peer gives none."""
    if field == "sampling rate":
        return k[field] == p.get(field), k[field], p.get(field)
    if field == "bit rate":
        v = p.get(field)
        return v is not None and round(v / 1000) == k[field], k[field], v if v is None else round(v / 1000)
    if field == "channel mode":
        v = peer_mode(peer, p)
        if peer == "ffprobe" and v is not None:
            # ffprobe tells mono from two channels only.
            return (k[field] == 3) == (v == 3), MODE_NAMES[k[field]], "mono" if v == 3 else "2 channels"
        return v == k[field], MODE_NAMES[k[field]], None if v is None else MODE_NAMES[v]
    if field == "duration":
        v = p.get(field)
        # kelvane-cli gives whole seconds, cut.
        return v is not None and abs(k[field] - v) < 1.0, k[field], v if v is None else round(v, 3)
    v = p.get(field)
    if field in ("track", "disc"):
        return k[field] == (v or 0), k[field], v
    return k[field] == (v or ""), k[field], v or ""


def decoded_seconds(name):
    """Seconds of sound ffmpeg decodes from the file: the reference of every playing time."""
    run = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", name, "-f", "s16le", "-ac", "1", "-"],
                         capture_output=True)
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=sample_rate", "-of", "csv=p=0", name], capture_output=True, text=True)
    try:
        rate = int(probe.stdout.split()[0].split(",")[0])
    except (IndexError, ValueError):
        return None
    return len(run.stdout) / 2 / rate


def mutagen_read(files):
    """mutagen's playing times, and its tags as the other peers give them."""
    lengths, tags = {}, {}
    reader = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutagen_read.py")
    for part in chunks(files, 500):
        run = subprocess.run(["/usr/bin/python3", reader] + part, capture_output=True, text=True, check=True)
        for line in run.stdout.splitlines():
            cells = line.split("\t")
            lengths[cells[0]] = number(cells[5]) if len(cells) > 5 else None
            if len(cells) > 15:
                title, artist, album, year, track, genre, albumartist, disc, comment, picture = cells[6:16]
                tags[cells[0]] = {"title": title, "artist": artist, "album": album, "year": year,
                                  "comment": comment, "track": track_number(track), "genre": genre,
                                  "album artist": albumartist, "disc": track_number(disc), "picture": picture}
    return lengths, tags


# The groups of files the distance table shows, by how a file was made.
def kinds(job):
    control, enc = job["control"], job["encoder"]
    headerless = control == "vbr-noheader" or (enc == "twolame" and control == "vbr")
    out = ["all"]
    if control.startswith("cbr"):
        out.append("CBR")
    elif headerless:
        out.append("VBR, no header")
    else:
        out.append("VBR/ABR, Xing or VBRI")
    if job.get("cover"):
        out.append("ID3v2 cover")
    return out


KINDS = ["all", "CBR", "VBR/ABR, Xing or VBRI", "VBR, no header", "ID3v2 cover"]


def distance_table(files, jobs, decoded, lengths):
    """Per reader and kind of file: within one second of the decoded length, and the
    largest distance."""
    print("\nPlaying time against the length ffmpeg decodes (within 1 s; the largest distance"
          " in seconds):\n")
    print("| reader | " + " | ".join(KINDS) + " |")
    print("|---|" + "---|" * len(KINDS))
    for reader, values in lengths.items():
        within = collections.Counter()
        total = collections.Counter()
        worst = collections.defaultdict(float)
        for name in files:
            d = decoded.get(name)
            if d is None:
                continue
            v = values.get(name)
            for kind in kinds(jobs[name]):
                total[kind] += 1
                if v is None:
                    worst[kind] = float("inf")
                    continue
                distance = abs(v - d)
                within[kind] += distance < 1.0
                worst[kind] = max(worst[kind], distance)
        cells = ["%d/%d (%s)" % (within[k], total[k], "no value" if worst[k] == float("inf") else "%.1f" % worst[k])
                 for k in KINDS]
        print("| %s | %s |" % (reader, " | ".join(cells)))


def utf8_as_cp1252(text):
    try:
        return str(text).encode("cp1252").decode("utf-8")
    except UnicodeError:
        return None


def id3v2_end(job):
    """The size of the file's ID3v2 block (0 when it has none)."""
    with open(job["path"], "rb") as f:
        head = f.read(10)
    if len(head) < 10 or head[:3] != b"ID3":
        return 0
    return 10 + ((head[6] & 127) << 21 | (head[7] & 127) << 14 | (head[8] & 127) << 7 | (head[9] & 127))


def peer_read_no_tag(job, peer):
    values = job["peers"][peer]
    return not any(values.get(f) for f in TAG_FIELDS[:7])


def cause(field, job, k, kv, pv, peer):
    """Why kelvane-cli and a peer differ, from how the file was made."""
    control, tags, enc = job["control"], job["tags"], job["encoder"]
    tags = {"cover": "v2", "cover+v1": "both"}.get(tags, tags)
    vbr = control in ("vbr", "vbr-low", "abr", "vbr-noheader", "vbri")
    if field in TAG_FIELDS and tags == "none":
        return "kelvane-cli reads a tag the file does not have"
    if field in TAG_FIELDS and tags in ("v1", "both") and peer_read_no_tag(job, peer):
        return "%s reads no tag from this file, which ends in an ID3v1 block" % peer
    if field == "genre" and pv == "" and job["tag"]["genre"] == 0:
        return "genre 0 (Blues): %s shows no genre" % peer
    if field == "comment" and pv == "" and peer == "ffprobe" and enc == "lame" and tags == "both":
        return "ffprobe skips lame's ID3v2 comment frame (\"Incorrect BOM value\") and ignores the ID3v1 one"
    if field == "comment" and enc.startswith("ffmpeg") and tags == "v2" and kv == "":
        return "ffmpeg writes the comment as a TXXX frame \"comment\", which ffprobe reads back as the comment"
    if pv is None or pv == "":
        return "%s gives no value" % peer
    if field in ("album artist", "disc", "picture") and tags in ("v1", "none"):
        return "no ID3v2 tag: the field is the ID3v2 tag's alone"
    if field in TAG_FIELDS:
        if tags == "both" and field in ("title", "artist", "album", "comment") and str(pv).startswith(str(kv)):
            return "both tags: the list shows the ID3v1 tag's text, cut to its field"
        if "\ufffd" in str(pv) and tags == "v1":
            return "ffprobe reads ID3v1 texts as UTF-8; the tag holds Windows-1252 bytes"
        if enc.startswith("ffmpeg") and utf8_as_cp1252(kv) == pv:
            return "ffmpeg wrote UTF-8 bytes into the ID3v1 tag, which holds Windows-1252"
        if field == "genre" and tags in ("v2", "both"):
            return "genre written as text in ID3v2, which the peer shows; ID3v1 holds its number"
        return "unexplained"
    if k["first header"] < id3v2_end(job):
        return "a frame header pair inside the ID3v2 block"
    if field == "channel mode" and job["mode"] == "joint" and enc == "twolame":
        return "twolame picks joint stereo frame by frame: kelvane-cli gives the second frame's mode, the peer the stream's"
    if field == "bit rate" and vbr:
        # Both give an average: kelvane-cli over the frames after a Xing or VBRI frame and the
        # time they play, a peer over what it takes for the stream and its own estimate.
        apart = abs(kv - pv) / max(pv, 1)
        return "VBR: both give an average, %s apart" % ("less than 5%" if apart < 0.05 else "5% or more")
    if field == "duration" and job.get("decoded") is not None and abs(kv - job["decoded"]) < 1.0:
        return "whole seconds, cut: kelvane-cli is within a second of the decoded length, the peer's estimate past the next second"
    return "unexplained"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus")
    parser.add_argument("cli")
    parser.add_argument("--jobs", type=int, default=8)
    a = parser.parse_args()
    with open(os.path.join(a.corpus, "manifest.json")) as f:
        jobs = {os.path.abspath(os.path.join(a.corpus, j["name"])): j for j in json.load(f)}
    for path, job in jobs.items():
        job["path"] = path
    files = sorted(jobs)
    k = kelvane(a.cli, files)
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        probe = dict(zip(files, pool.map(ffprobe, files)))
    minfo = mediainfo(files)
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        decoded = dict(zip(files, pool.map(decoded_seconds, files)))
    mutagen, mutagen_tags = mutagen_read(files)

    agree = collections.Counter()
    seen = collections.Counter()
    missing = collections.Counter()
    causes = collections.Counter()
    rows = []
    for name in files:
        jobs[name]["decoded"] = decoded.get(name)
        jobs[name]["peers"] = {"ffprobe": probe.get(name, {}), "mediainfo": minfo.get(name, {}),
                               "mutagen": mutagen_tags.get(name, {})}
        for peer, values in jobs[name]["peers"].items():
            for field in FIELDS:
                if peer == "mutagen" and field not in TAG_FIELDS:
                    continue  # its audio figures are in the playing time table
                ok, kv, pv = compare(field, k[name], values, peer)
                if pv is None:
                    missing[peer, field] += 1
                    continue
                seen[peer, field] += 1
                cbr = jobs[name]["control"].startswith("cbr")
                if field == "bit rate" and cbr:
                    seen[peer, CBR_ROW] += 1
                    agree[peer, CBR_ROW] += ok
                if ok:
                    agree[peer, field] += 1
                    continue
                why = cause(field, jobs[name], k[name], kv, pv, peer)
                causes[field, peer, why] += 1
                rows.append((os.path.basename(name), field, peer, str(kv), str(pv), why))

    with open(os.path.join(a.corpus, "disagreements.tsv"), "w") as f:
        f.write("file\tfield\tpeer\tkelvane-cli\tpeer value\tcause\n")
        for r in rows:
            f.write("\t".join(r) + "\n")

    print("Agreement of kelvane-cli with the peers, %d files:\n" % len(files))
    print("| field | " + " | ".join(PEERS) + " |")
    print("|---|---|---|---|")
    for field in FIELDS[:2] + [CBR_ROW] + FIELDS[2:]:
        cells = []
        for peer in PEERS:
            n, ok = seen[peer, field], agree[peer, field]
            cell = "%d/%d (%.1f%%)" % (ok, n, 100.0 * ok / n) if n else "-"
            if missing[peer, field]:
                cell += ", %d without a value" % missing[peer, field]
            cells.append(cell)
        print("| %s | %s |" % (field, " | ".join(cells)))
    print("\nDisagreements by cause (every one is listed in %s):\n" % os.path.join(a.corpus, "disagreements.tsv"))
    print("| field | peer | files | cause |")
    print("|---|---|---|---|")
    for (field, peer, why), n in sorted(causes.items(), key=lambda c: (FIELDS.index(c[0][0]), c[0][1], -c[1])):
        print("| %s | %s | %d | %s |" % (field, peer, n, why))

    distance_table(files, jobs, decoded, {
        "kelvane-cli": {n: k[n]["duration"] for n in files},
        "ffprobe": {n: probe.get(n, {}).get("duration") for n in files},
        "mediainfo": {n: minfo.get(n, {}).get("duration") for n in files},
        "mutagen": mutagen,
    })


if __name__ == "__main__":
    main()
