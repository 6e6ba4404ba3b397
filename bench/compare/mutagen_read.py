#!/usr/bin/python3
"""The mutagen peer of bench/compare.sh: the audio properties and the tags of each file
given, one tab-separated line per file: name, rate, bit rate, channels, mode, length, then
TIT2 TPE1 TALB TDRC TRCK TCON TPE2 TPOS COMM and whether a picture is there."""
import sys

import mutagen.mp3


def main():
    out = []
    for name in sys.argv[1:]:
        try:
            f = mutagen.mp3.MP3(name)
        except mutagen.MutagenError:
            out.append("%s\terror" % name)
            continue
        i, tags = f.info, f.tags or {}
        fields = [str(tags.get(k, "")) for k in ("TIT2", "TPE1", "TALB", "TDRC", "TRCK", "TCON", "TPE2", "TPOS")]
        # The comment without a description, as the list shows it; else the first.
        comments = tags.getall("COMM") if tags else []
        plain = [c for c in comments if not c.desc] or comments
        fields.append(str(plain[0]) if plain else "")
        fields.append("yes" if tags and tags.getall("APIC") else "no")
        out.append("\t".join([name, str(i.sample_rate), str(i.bitrate), str(i.channels), str(i.mode),
                              "%.3f" % i.length] + fields))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
