// The peer reader of bench/compare.sh: what a TagLib program reads of each file (the
// audio properties and the merged tag), one tab-separated line per file, so that its
// speed is measured on the same work as kelvane-cli info.
#include <cstdio>

#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/tag.h>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        TagLib::MPEG::File file(argv[i], true, TagLib::AudioProperties::Average);
        const TagLib::MPEG::Properties *p = file.isValid() ? file.audioProperties() : nullptr;
        const TagLib::Tag *t = file.isValid() ? file.tag() : nullptr;
        std::printf("%s\t%d\t%d\t%d\t%d\t%s\t%s\t%s\t%u\t%s\t%u\t%s\n", argv[i], p ? p->sampleRate() : 0,
                    p ? p->bitrate() : 0, p ? p->channels() : 0, p ? p->lengthInMilliseconds() : 0,
                    t ? t->title().toCString(true) : "", t ? t->artist().toCString(true) : "",
                    t ? t->album().toCString(true) : "", t ? t->year() : 0u, t ? t->comment().toCString(true) : "",
                    t ? t->track() : 0u, t ? t->genre().toCString(true) : "");
    }
    return 0;
}
