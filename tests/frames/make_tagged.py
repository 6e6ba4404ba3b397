#!/usr/bin/env python3
"""Writes the ID3v2 tags of the frame tests with mutagen, and prints mutagen's view.

make_tagged.py write AUDIO OUT VERSION COVER PNG   copies AUDIO to OUT and tags it (VERSION 3 or 4)
make_tagged.py view FILE...                          one JSON object per file: mutagen's frames
make_tagged.py jpeg OUT BYTES                        a JPEG of about BYTES bytes (ImageMagick)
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


def view(path):
    tag = ID3(path, translate=False)
    frames = []
    for f in tag.getall(""):
        pass
    for key in tag.keys():
        f = tag[key]
        item = {"id": f.FrameID}
        if f.FrameID in ("TXXX", "WXXX", "COMM", "USLT", "APIC"):
            item["description"] = f.desc
        if f.FrameID in ("COMM", "USLT"):
            item["language"] = f.lang
        if f.FrameID == "APIC":
            item.update(type=int(f.type), mime=f.mime, bytes=len(f.data), sha256=hashlib.sha256(f.data).hexdigest())
        elif f.FrameID == "POPM":
            item.update(email=f.email, rating=f.rating, count=getattr(f, "count", 0))
        elif f.FrameID == "PCNT":
            item.update(count=f.count)
        elif f.FrameID == "USLT":
            item["text"] = f.text
        elif f.FrameID.startswith("W") and f.FrameID != "WXXX" or f.FrameID == "WXXX":
            item["text"] = f.url
        elif hasattr(f, "text"):
            texts = [str(t) for t in f.text]
            item["text"] = texts[0] if len(texts) == 1 else texts
        frames.append(item)
    return {"version": tag.version[1], "frames": frames}


def jpeg(out, size):
    # Noise does not compress: a square of about the bytes asked for.
    side = max(16, int((size / 1.2) ** 0.5))
    subprocess.run(["convert", "-size", f"{side}x{side}", "xc:", "+noise", "Random", "-quality", "95", out],
                   check=True)


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "write":
        write(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6])
    elif cmd == "view":
        for p in sys.argv[2:]:
            print(json.dumps(view(p), ensure_ascii=False, sort_keys=True))
    elif cmd == "jpeg":
        jpeg(sys.argv[2], int(sys.argv[3]))
