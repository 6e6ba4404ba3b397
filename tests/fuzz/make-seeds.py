#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/ (see README.md)."""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def frame(header, length, fill=0, at=None, payload=b""):
    body = bytearray([fill]) * length
    body[0:4] = struct.pack(">I", header)
    if at is not None:
        body[at:at + len(payload)] = payload
    return bytes(body)


def tag_block(title, artist, album, year, comment, track, genre):
    def field(text, size):
        return text.encode("cp1252")[:size].ljust(size, b"\0")
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4)
            + field(comment, 28) + b"\0" + bytes([track, genre]))


# The analysis: small real files and hand-made frame pairs.
for name in ("cbr-mpeg25-8k-mono-crc.mp3", "id3v1-mpeg1-32k-mono.mp3", "id3v2-mpeg2-24k-dual.mp3",
             "vbr-mpeg2-mono-crc.mp3"):
    os.makedirs(os.path.join(HERE, "corpus", "analysis"), exist_ok=True)
    shutil.copy(os.path.join(DATA, name), os.path.join(HERE, "corpus", "analysis", name))
MPEG1 = 0xFFFB9000  # MPEG-1 layer III, 128 kbit/s, 44.1 kHz, stereo: 417 bytes
put("analysis", "pair", frame(MPEG1, 417) * 2)
put("analysis", "pair-after-junk", b"\xff\xfb\x00junk\xff\xe0" * 40 + frame(MPEG1, 417) * 2)
xing = b"Xing" + struct.pack(">II", 15, 1000)
put("analysis", "xing", frame(MPEG1, 417, at=36, payload=xing) + frame(MPEG1, 417))
vbri = b"VBRI" + struct.pack(">HHHII", 1, 0, 75, 400000, 900) + b"\0" * 8
put("analysis", "vbri", frame(MPEG1, 417, at=36, payload=vbri) + frame(MPEG1, 417))
put("analysis", "pair-and-tag", frame(MPEG1, 417) * 2 + tag_block("Title", "Artist", "Album", "1999", "x", 3, 12))
put("analysis", "short", b"\xff\xfb\x90\x00\xff\xfb")
# Tags around the audio: two ID3v2 tags (the second of version 4 with a footer) in front,
# an APEv2 tag with its header and an ID3v1 block behind; and a tag whose size runs past
# the end of the file.
def id3v2(major, body, flags=0, size=None):
    n = len(body) if size is None else size
    head = bytes([major, 0, flags, n >> 21 & 127, n >> 14 & 127, n >> 7 & 127, n & 127])
    return b"ID3" + head + body + (b"3DI" + head if flags & 0x10 else b"")
def apev2(items):
    def block(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(items) + 32, 1, flags) + b"\0" * 8
    return block(0xA0000000) + items + block(0x80000000)
put("analysis", "tags-around", id3v2(3, b"\0" * 40) + id3v2(4, b"\0" * 20, 0x10) + frame(MPEG1, 417) * 4
    + apev2(struct.pack("<II", 4, 0) + b"Title\0Tone") + tag_block("Title", "Artist", "Album", "1999", "x", 3, 12))
put("analysis", "tag-past-the-end", id3v2(3, b"\0" * 40, size=100000) + frame(MPEG1, 417) * 3)

# Templates: the text up to the first NUL; after it the fields of the file.
fields = (bytes([8, 7]) + struct.pack(">H", 245) + (4321987).to_bytes(6, "big") + bytes([1, 3])
          + (44100).to_bytes(3, "big") + struct.pack(">H", 128) + bytes([0x15]) + struct.pack(">HH", 417, 2)
          + struct.pack(">I", 1700000000)
          + "\0".join(["Café Tone", "Kelvane", "Samples", "2024", "note", "/music/a b/song.mp3", "LABEL"]).encode())
for n, t in enumerate(["%Artist%+%Album%+%Track%+%Title%", "%DF%|%BR%|%LM% MB", "%A,R,12,*%%T,C,9,é%",
                       "%65%%NL%%TB%%#%%-3%%300%", "%FD% %FT% %LKC% %SRK% %V% %LY% %M% %S%",
                       "100%% %unknown% %A", "%FN,L,5%%FP%%VL%%G%%GNR,R,4,0%%EP*%%C*%%O*%%SL*%%VD%"]):
    put("formattext", "template-%d" % n, t.encode() + b"\0" + fields)

# Playlists, read in a folder that holds valid.mp3.
put("playlist", "plain", "valid.mp3\r\nvalid.mp3\r\n")
put("playlist", "extended", "#EXTM3U\n#EXTINF:12,Artist - Title\nvalid.mp3\n\nmissing.mp3\n")
put("playlist", "bom-and-dots", "\ufeff./sub/../valid.mp3\r\n/nowhere/x.mp3\rvalid.mp3")
put("playlist", "url", "file:///nowhere/a%20b.mp3\nfile://localhost/tmp\nhttp://x/y.mp3\n")
put("playlist", "windows", b"#EXTM3U\r\n#EXTINF:5,Caf\xe9\r\n.\\valid.mp3\r\nsub\\..\\valid.mp3\r\n")
put("playlist", "pls", "[playlist]\nFile2=valid.mp3\nTitle2=A - B\nLength2=3\nFile1=missing.mp3\nNumberOfEntries=2\nVersion=2\n")
put("playlist", "xspf", '<?xml version="1.0"?><playlist xmlns="http://xspf.org/ns/0/"><trackList>'
    '<track><location>valid.mp3</location><title>T &amp; U</title><duration>3000</duration></track>'
    '<track><location>http://x/s</location></track><track><location>a%00b</location></track>'
    '</trackList></playlist>')

# Settings files as the program writes them, and as an editor may leave them.
put("settings", "written",
    "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Dorvik\\Kelvane]\r\n\"MP3Path\"=\"/home/u/Music/\"\r\n"
    "\"SavNotVal\"=dword:00000001\r\n\"LastPlayed\"=dword:ffffffff\r\n"
    "\"Main\"=hex:90,01,64,00,64,00,b8,01\r\n\r\n")
put("settings", "edited",
    "\ufeffREGEDIT4\n; comment\n[HKEY_CURRENT_USER\\Dorvik]\n@=\"default\"\n"
    "\"Quote \\\"x\\\"\"=\"back\\\\slash\"\n[hkey_current_user\\dorvik]\n\"Exp\"=hex(2):25,00\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
    "  17,18,19,1a\n\"Multi\"=hex(7):61,00,62,00,00\n")

# Tag blocks: flags (bit 0 "All fields", the rest the audio bytes in front), the old
# block, the genre given, then title, artist, album, year and comment, NUL between.
old = tag_block("Old Title", "Old Artist", "Old Album", "1987", "old comment", 0, 17)
put("tagblock", "not-empties", bytes([40]) + old + bytes([255]) + b"New Title\0\0\0\0")
put("tagblock", "all-fields", bytes([41]) + old + bytes([3]) + "Tête\0Ärtist\0Album\x8d\0 20\0c".encode("utf-8", "surrogatepass"))
put("tagblock", "no-tag", bytes([200]) + b"\x55" * 128 + bytes([255]) + b"T\0A\0B\0Y\0C")
put("tagblock", "short-file", bytes([6]) + b"TAG" + b"x" * 20)

# R1C1 formulas: the cell (row in 3 bytes, column in 2), then the formula; the same bytes
# also serve as the recipe of a formula put together from references.
for n, (row, column, formula) in enumerate([
        (26, 1, "24-COUNTBLANK(R[-24]C:R[-1]C)"),
        (17, 8, "IF(ISERROR(VLOOKUP(RC[-1],R2C1:R25C5,3,FALSE)),\"\",VLOOKUP(RC[-1],R2C1:R25C5,3,FALSE))"),
        (9, 13, "VLOOKUP(RC11,R2C2:R25C5,2,FALSE)&'R1C1 sheet'!R1C1+CR1+r[-1]c[+1]"),
        (1, 16384, "SUM(R2:R[3])+COUNT(C:C[-2])+R0C1+R99999999999C1+RC[1]"),
        (1048576, 1, "\x00\x01\x05\x00\x02\x09\x01\x0a\x8a\x00\x00\x05\x03\x0b\x0c\x04\x07ab\"c\x00\x05\x02\x00")]):
    put("r1c1", "formula-%d" % n, (row - 1).to_bytes(3, "big") + (column - 1).to_bytes(2, "big")
        + formula.encode("latin-1"))

# ID3v2 tags: v2.2, v2.3 (unsynchronised, with an extended header) and v2.4 (footer, a
# frame with a data length indicator), a picture between the texts, and a real file's.
def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3_frame(version, fid, body, flags=0):
    if version == 2:
        return fid.encode() + len(body).to_bytes(3, "big") + body
    size = len(body).to_bytes(4, "big") if version == 3 else syncsafe(len(body))
    return fid.encode() + size + flags.to_bytes(2, "big") + body


def id3_tag(version, flags, frames, padding=0, footer=False):
    body = frames + b"\0" * padding
    head = bytes([version, 0, flags]) + syncsafe(len(body))
    return b"ID3" + head + body + (b"3DI" + head if footer else b"")


put("id3v2", "v22", id3_tag(2, 0, id3_frame(2, "TT2", b"\0Title") + id3_frame(2, "TCO", b"\0(13)")
                            + id3_frame(2, "COM", b"\0eng\0comment") + id3_frame(2, "TRK", b"\x003/12"), 8))
put("id3v2", "v23-unsync-ext", id3_tag(3, 0xC0, (b"\0\0\0\x06\0\0\0\0\0\0" + id3_frame(3, "TIT2", b"\x01\xff\xfeT\0\xff\0")
                                               + id3_frame(3, "TYER", b"\x001999")).replace(b"\xff", b"\xff\0"), 4))
put("id3v2", "v24-footer", id3_tag(4, 0x10, id3_frame(4, "TPE1", b"\0\0\0\x04\x03Art", 0x01)
                                   + id3_frame(4, "APIC", b"\0image/jpeg\0\x03\0" + b"\xff\xd8" * 200)
                                   + id3_frame(4, "TDRC", b"\x032004-05-06") + id3_frame(4, "TCON", b"\x038\0Lo-Fi"), 0, True))
shutil.copy(os.path.join(DATA, "id3v2-mpeg2-24k-dual.mp3"), os.path.join(HERE, "corpus", "id3v2", "lame-v23"))

# Journal records: this version's lines end in " #" and their CRC-32; a finished
# rename with a folder made, a tag write with an entry appended during the run, a
# record cut in its plan, and one of the first version (no checksums, no inodes).
import zlib


def journal_line(text):
    return "%s #%08x\n" % (text, zlib.crc32(text.encode("latin-1")))


def journal(lines, version=2):
    return ("kelvane-journal %d\n" % version) + "".join(journal_line(l) for l in lines)


put("journal", "rename", journal(["op rename 1700000000 =Rename%20Files",
                                  "d =/m/Band",
                                  "r =/m/a.mp3 =/m/Band/a%20b.mp3 417 1700000000123456789 2049 77 1000 100",
                                  "plan-end", "a 1 417 1700000000999 2049 77", "end 2"]))
put("journal", "tag-appended", journal(["op tag 1700000001 =tag%20x.mp3",
                                        "c =/m/x.mp3 2000 5 2049 78 0 0 1872 128 " + "54414700" * 32 + " -",
                                        "plan-end",
                                        "e c =/m/x.mp3 2000 5 2049 78 0 0 0 30 " + "49443303" * 8 + " -",
                                        "a 0 1902 6 2049 78", "end 2"]))
put("journal", "tag-region", journal(["op multitag 3 =multitag", "t =/m/y.mp3 10 20 1 2 3 4 0 4096 00ff -", "plan-end"]))
put("journal", "cut-in-plan", journal(["op number 2 =number", "u =/m/z.mp3 1 2 3 4 5 6"]))
put("journal", "version-1", "kelvane-journal 1\nop tag 1 =t\nc =/m/x.mp3 10 20 2 128 aa -\nplan-end\na 0 130 30\nend 1\n")
# The writer's seeds: the same tags, and a picture after padding the title cannot fill.
for name in os.listdir(os.path.join(HERE, "corpus", "id3v2")):
    with open(os.path.join(HERE, "corpus", "id3v2", name), "rb") as f:
        put("id3v2write", name, f.read())
put("id3v2write", "v23-picture-padding", id3_tag(3, 0, id3_frame(3, "TIT2", b"\0Old")
                                                 + id3_frame(3, "APIC", b"\0image/png\0\x03\0" + bytes(range(256)) * 8), 40))
put("id3v2write", "no-tag", b"\xff\xfb\x90\x64" + b"\0" * 400)
