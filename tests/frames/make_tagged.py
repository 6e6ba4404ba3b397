#!/usr/bin/python3
"""The ID3v2 tags of the frame tests, written and read by mutagen.

make_tagged.py write AUDIO OUT VERSION COVER PNG  copies AUDIO to OUT, tagged by mutagen (VERSION 3 or 4)
make_tagged.py write22 AUDIO OUT COVER PNG         the same frames as a v2.2 tag, built byte by byte
make_tagged.py view FILE...                        one JSON object per file: mutagen's frames
make_tagged.py compare CLI FILE...                 kelvane-cli info --json --frames against mutagen's
                                                   view; prints every difference, status 1 if any
make_tagged.py delta BEFORE AFTER                  the frames mutagen sees removed (-) and added (+)
make_tagged.py jpeg OUT BYTES                      a JPEG of about BYTES bytes (ImageMagick)
"""
import hashlib
import json
import shutil
import subprocess
import sys

from mutagen.id3 import (APIC, COMM, ID3, PCNT, POPM, TCOM, TCON, TIT2, TPE1, TPE2, TPOS, TXXX, USLT, WOAR,
                         Frames)
from mutagen.id3._frames import Frame
from mutagen.id3._specs import BinaryDataSpec


class XTST(Frame):
    """A frame no reader knows, kept as bytes."""
    _framespec = [BinaryDataSpec("data")]


def write(audio, out, version, cover, png):
    shutil.copyfile(audio, out)
    tag = ID3()
    tag.add(TIT2(encoding=3, text=["Ünïcode title"]))
    tag.add(TPE1(encoding=3, text=["Artist A", "Artist B"]))
    tag.add(TPE2(encoding=1, text=["Various Artists"]))
    tag.add(TPOS(encoding=0, text=["1/2"]))
    tag.add(TCOM(encoding=1, text=["Composer Ω"]))
    tag.add(TCON(encoding=0, text=["(13)(RX)"]))
    tag.add(TXXX(encoding=0, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.20 dB"]))
    tag.add(TXXX(encoding=0, desc="REPLAYGAIN_TRACK_PEAK", text=["0.988"]))
    tag.add(TXXX(encoding=1, desc="REPLAYGAIN_ALBUM_GAIN", text=["-5.10 dB"]))
    tag.add(COMM(encoding=0, lang="eng", desc="", text=["English comment"]))
    tag.add(COMM(encoding=1, lang="deu", desc="Notiz", text=["Deutscher Kommentar äöü"]))
    tag.add(USLT(encoding=1, lang="eng", desc="", text="First line\nSecond line"))
    tag.add(WOAR(url="https://example.org/artist"))
    tag.add(POPM(email="rater@example.org", rating=196, count=7))
    tag.add(PCNT(count=42))
    with open(cover, "rb") as f:
        tag.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="Front", data=f.read()))
    with open(png, "rb") as f:
        tag.add(APIC(encoding=0, mime="image/png", type=4, desc="Back", data=f.read()))
    tag.add(XTST(data=b"\x00\x01\x02unknown\xff"))
    tag.save(out, v2_version=version, v23_sep="/")


def write22(audio, out, cover, png):
    """v2.2, which mutagen reads but does not write."""
    def frame(fid, body):
        return fid.encode() + len(body).to_bytes(3, "big") + body

    def text(fid, value, enc=0):
        return frame(fid, bytes([enc]) + (value.encode("latin-1") if enc == 0 else
                                         b"\xff\xfe" + value.encode("utf-16-le")))

    def described(fid, lang, desc, value):
        return frame(fid, b"\x01" + lang + b"\xff\xfe" + desc.encode("utf-16-le") + b"\0\0" +
                     b"\xff\xfe" + value.encode("utf-16-le"))

    with open(cover, "rb") as f:
        jpg = f.read()
    with open(png, "rb") as f:
        pngdata = f.read()
    frames = b"".join([
        text("TT2", "Two point two"),
        text("TP1", "Artist Ω", 1),
        text("TP2", "Various Artists"),
        text("TPA", "2/2"),
        text("TCM", "Composer"),
        text("TCO", "(17)"),
        frame("TXX", b"\0REPLAYGAIN_TRACK_GAIN\0-3.00 dB"),
        frame("TXX", b"\0REPLAYGAIN_ALBUM_GAIN\0-4.00 dB"),
        frame("COM", b"\0eng\0English comment"),
        described("COM", b"fra", "Note", "Commentaire français"),
        described("ULT", b"eng", "", "Lyrics line"),
        frame("PIC", b"\0JPG\x03Front\0" + jpg),
        frame("PIC", b"\0PNG\x04\0" + pngdata),
        frame("CNT", (5).to_bytes(4, "big")),
        frame("POP", b"me@example.org\0" + bytes([128]) + (3).to_bytes(4, "big")),
        frame("XYZ", b"\x00\x01unknown"),
    ])
    frames += b"\0" * 64
    size = len(frames)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    with open(audio, "rb") as f:
        data = f.read()
    with open(out, "wb") as f:
        f.write(b"ID3\x02\x00\x00" + syncsafe + frames + data)


def view(path):
    tag = ID3(path, translate=False)
    frames = []
    for raw in tag.unknown_frames:
        # kept by mutagen as bytes: ID and size are what can be told
        size = len(raw) - (6 if tag.version[1] == 2 else 10)
        frames.append({"id": raw[:3 if tag.version[1] == 2 else 4].decode("latin-1"), "size": size})
    for key in tag.keys():
        f = tag[key]
        fid = f.FrameID
        if len(fid) == 3:
            fid = type(f).__base__.__name__  # mutagen's v2.2 frames are the v2.3 ones renamed
        item = {"id": fid}
        if fid in ("TXXX", "WXXX", "COMM", "USLT", "APIC"):
            item["description"] = f.desc
        if fid in ("COMM", "USLT"):
            item["language"] = f.lang
        if fid == "APIC":
            mime = {"JPG": "image/jpeg", "PNG": "image/png"}.get(f.mime, f.mime)
            item.update(type=int(f.type), mime=mime, bytes=len(f.data), sha256=hashlib.sha256(f.data).hexdigest())
        elif fid == "POPM":
            item.update(email=f.email, rating=f.rating, count=getattr(f, "count", 0))
        elif fid == "PCNT":
            item.update(count=f.count)
        elif fid == "USLT":
            item["text"] = f.text
        elif fid.startswith("W"):
            item["text"] = f.url
        elif hasattr(f, "text"):
            texts = [str(t) for t in f.text]
            item["text"] = texts[0] if len(texts) == 1 else texts
        frames.append(item)
    return {"version": tag.version[1], "frames": frames}


def ours(cli, path):
    """kelvane-cli's frames in the form of view."""
    out = subprocess.run([cli, "info", "--json", "--frames", path], check=True, capture_output=True, text=True)
    record = json.loads(out.stdout)
    frames = []
    for f in record["Frames"] or []:
        item = {k: v for k, v in f.items() if k not in ("name", "typeName", "size", "opaque")}
        if f.get("opaque"):
            item["size"] = f["size"] - (6 if record["ID3v2"]["Version"] == "2.2" else 10)
        frames.append(item)
    return {"version": int(record["ID3v2"]["Version"][2]), "frames": frames}


def key(frame):
    return json.dumps(frame, ensure_ascii=False, sort_keys=True)


def compare(cli, paths):
    differences = 0
    for p in paths:
        want, got = view(p), ours(cli, p)
        if want["version"] != got["version"]:
            print(f"{p}: version {got['version']}, mutagen {want['version']}")
            differences += 1
        w = sorted(key(f) for f in want["frames"])
        g = sorted(key(f) for f in got["frames"])
        for line in sorted(set(w) - set(g)):
            print(f"{p}: mutagen only: {line}")
            differences += 1
        for line in sorted(set(g) - set(w)):
            print(f"{p}: kelvane only: {line}")
            differences += 1
        if len(w) != len(g):
            print(f"{p}: {len(g)} frames, mutagen {len(w)}")
            differences += 1
    return 1 if differences else 0


def delta(before, after):
    b = [key(f) for f in view(before)["frames"]]
    a = [key(f) for f in view(after)["frames"]]
    for line in sorted(f for f in b if b.count(f) > a.count(f)):
        print("- " + line)
    for line in sorted(f for f in a if a.count(f) > b.count(f)):
        print("+ " + line)


def jpeg(out, size):
    # Noise does not compress: a square of about the bytes asked for.
    side = max(16, int((size / 2.05) ** 0.5))
    subprocess.run(["convert", "-size", f"{side}x{side}", "xc:", "+noise", "Random", "-quality", "95", out],
                   check=True)


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "write":
        write(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6])
    elif cmd == "write22":
        write22(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    elif cmd == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3:]))
    elif cmd == "delta":
        delta(sys.argv[2], sys.argv[3])
    elif cmd == "view":
        for p in sys.argv[2:]:
            print(json.dumps(view(p), ensure_ascii=False, sort_keys=True))
    elif cmd == "jpeg":
        jpeg(sys.argv[2], int(sys.argv[3]))
