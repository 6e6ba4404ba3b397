#!/usr/bin/python3
"""The mutagen peer of bench/compare.sh: the audio properties and the tags of each file
given, one tab-separated line per file."""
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
        fields = [str(tags.get(k, "")) for k in ("TIT2", "TPE1", "TALB", "TDRC", "TRCK", "TCON")]
        out.append("\t".join([name, str(i.sample_rate), str(i.bitrate), str(i.channels), str(i.mode),
                              "%.3f" % i.length] + fields))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
