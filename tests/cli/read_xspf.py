#!/usr/bin/env python3
"""Prints the file each track of an XSPF playlist names, one a line, read as XSPF's format
has it: a location is a URI reference, resolved against the playlist's own address and
then percent-decoded. Written apart from Kelvane's reader, so that it can disagree."""
import sys
import urllib.parse
import xml.etree.ElementTree as ET

NS = "{http://xspf.org/ns/0/}"

def main(path):
    base = "file://" + urllib.parse.quote(path)
    root = ET.parse(path).getroot()
    if root.tag != NS + "playlist" or root.get("version") not in ("0", "1"):
        sys.exit("not an XSPF playlist")
    for track in root.iter(NS + "track"):
        for location in track.findall(NS + "location"):
            url = urllib.parse.urljoin(base, location.text.strip())
            parts = urllib.parse.urlsplit(url)
            if parts.scheme != "file":
                sys.exit("not a local file: " + url)
            sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(parts.path) + b"\n")

main(sys.argv[1])
