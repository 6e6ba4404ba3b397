#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "tests/support/TestSupport.h"

namespace kt {

// What the ID3v2 tag of a file holds, as two readers give it: every frame's raw bytes (its
// ID, then the SHA-256 of its flags and body), walked here apart from the program's reader,
// and mutagen's view ("M key=value", a line break as "\\n", pictures as "type mime sha256").
inline QStringList DumpFrames(const std::string &Path)
{
    static const char *const script = R"(
import hashlib, sys
from mutagen.id3 import ID3
d = open(sys.argv[1], 'rb').read()
out = []
if d[:3] == b'ID3':
    v = d[3]
    def syncsafe(b): return (b[0] & 127) << 21 | (b[1] & 127) << 14 | (b[2] & 127) << 7 | (b[3] & 127)
    end = 10 + syncsafe(d[6:10])
    p = 10
    if d[5] & 0x40:
        p += syncsafe(d[10:14]) if v == 4 else 4 + int.from_bytes(d[10:14], 'big')
    while p + 10 <= end and d[p:p + 4] != b'\0\0\0\0':
        n = syncsafe(d[p + 4:p + 8]) if v == 4 else int.from_bytes(d[p + 4:p + 8], 'big')
        out.append('R ' + d[p:p + 4].decode('latin1') + ' ' + hashlib.sha256(d[p + 8:p + 10 + n]).hexdigest())
        p += 10 + n
    for f in ID3(sys.argv[1]).values():
        if f.FrameID == 'APIC':
            out.append('M %s=%d %s %s' % (f.HashKey, f.type, f.mime, hashlib.sha256(f.data).hexdigest()))
        elif hasattr(f, 'text'):
            out.append('M %s=%s' % (f.HashKey, (f.text if isinstance(f.text, str) else '|'.join(str(t) for t in f.text)).replace('\n', '\\n')))
        elif hasattr(f, 'url'):
            out.append('M %s=%s' % (f.HashKey, f.url))
for line in sorted(out):
    print(line)
)";
    const RunResult r = RunProgram({"/usr/bin/python3", "-c", script, Path});
    QStringList lines = QString::fromStdString(r.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (r.Status != 0)
        lines << QStringLiteral("error: ") + QString::fromStdString(r.Err);
    return lines;
}

// The lines of A that B lacks, counted as a multiset.
inline QStringList Minus(QStringList A, const QStringList &B)
{
    for (const QString &line : B)
        A.removeOne(line);
    return A;
}

// The lines of Lines that start with Prefix.
inline QStringList Starting(const QStringList &Lines, const QString &Prefix)
{
    QStringList out;
    for (const QString &l : Lines)
        if (l.startsWith(Prefix))
            out << l;
    return out;
}

// A real JPEG (or PNG) of Width by Height pixels, as Qt's encoder writes it.
inline std::string WriteImage(const std::string &Path, int Width, int Height, const char *Format = "JPG")
{
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / Width, y * 255 / Height, 96));
    image.save(QString::fromStdString(Path), Format);
    return Path;
}

inline std::string Sha256OfFile(const std::string &Path)
{
    const RunResult r = RunProgram({"/usr/bin/env", "sha256sum", Path});
    return r.Out.substr(0, 64);
}

}  // namespace kt
