#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/Id3v1.h"
#include "model/Id3v2Edit.h"
#include "model/journal/FileStamp.h"


// What a write by copy changes in the file it replaces: its first OldHeadLength bytes
// (the ID3v2 tags) give way to NewHeadLength bytes when HeadWritten, the audio after
// them stays, and the ID3v1 block at the end is written when V1Written.
struct TTagCopyChange {
    std::string Path;  // the file replaced: a link's target
    TFileStamp Before;  // the file as it was copied
    TFileStamp After;   // the copy, complete and flushed: the file once it is replaced
    std::int64_t OldHeadLength = 0;
    std::int64_t NewHeadLength = 0;
    bool HeadWritten = false;
    bool V1Written = false;
};

// Told of every write by copy of its thread, once the copy is complete and before it
// replaces the file (the tag writes journal the old ID3v2 tag there). An exception it
// raises leaves the file as it was and is the write's.
class TTagCopyWatcher {
public:
    virtual void BeforeReplace(const TTagCopyChange &Change) = 0;

protected:
    ~TTagCopyWatcher() = default;
};

// Watcher is told of this thread's writes by copy while the object lives; the watcher
// before it, if any, again afterwards.
class TTagCopyWatch {
public:
    explicit TTagCopyWatch(TTagCopyWatcher &Watcher);
    ~TTagCopyWatch();
    TTagCopyWatch(const TTagCopyWatch &) = delete;
    TTagCopyWatch &operator=(const TTagCopyWatch &) = delete;

private:
    TTagCopyWatcher *m_Previous;
};

// Where the ID3v2 tags at the start of the file (one after another) end: 0 when it
// starts with none, -1 when it cannot be read.
std::int64_t Id3v2HeadLength(const std::string &FileName);

// Writes Change into the ID3v2 tag of FileName (in its version; v2.2, which TagLib cannot
// write, becomes v2.3) and, when V1Block is given, that ID3v1 block over the file's last
// one (or after its end when it has none). Every other frame and the audio stay as they
// are. The work is done on a copy in the file's folder that is flushed and then renamed
// over the file, with its permissions: a failure leaves the file as it was and raises
// EInOutError naming the reason.
void WriteTagsByCopy(const std::string &FileName, const TId3v2Change &Change, const TId3v1Block *V1Block);
