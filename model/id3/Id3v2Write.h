#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/id3/Id3v1.h"
#include "model/id3/Id3v2Edit.h"
#include "model/journal/FileStamp.h"

// What a tag write changes in the file, told to the watcher before the first byte: the
// file's first OldHeadLength bytes (its first ID3v2 tag) give way to NewHeadLength bytes
// when HeadWritten, RegionRecord (TagRegion) saying how to bring the old tag back; the
// audio after them stays; the ID3v1 block at the end is written when V1Written. InPlace:
// the file keeps its inode, the tag written over the old one or the audio moved in it;
// otherwise a complete copy replaces it.
struct TTagCopyChange {
    std::string Path;   // the file written: a link's target
    TFileStamp Before;  // the file as it was read
    // The file once written: the writer sets its time itself, so it is known before.
    bool HasAfter = false;
    TFileStamp After;
    std::int64_t OldHeadLength = 0;
    std::int64_t NewHeadLength = 0;
    std::string RegionRecord;
    std::string V1Bytes;  // the ID3v1 block written, when V1Written
    bool HeadWritten = false;
    bool V1Written = false;
    bool InPlace = true;
};

// Told of every tag write of its thread before it changes the file (the tag writes journal
// the change there); by a copy, once the copy is complete. An exception it raises leaves
// the file as it was and is the write's.
class TTagCopyWatcher {
public:
    virtual void BeforeReplace(const TTagCopyChange &Change) = 0;

protected:
    ~TTagCopyWatcher() = default;
};

// Watcher is told of this thread's tag writes while the object lives; the watcher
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
// are. A file without an ID3v2 tag gets a new ID3v2.3 tag holding Change when CreateV2,
// and keeps having none otherwise.
//
// The new tag goes over the old one in the file itself when it fits in the old one's size
// (its padding), in one write of the bytes that differ; frames kept stay byte for byte and
// never move towards the end, frames changed go after them. A tag that does not fit gets
// padding (1 KiB, or what the old one had) and the file is rewritten (TFileRewrite: by a
// copy with the file's owner, group, mode and extended attributes, else in place). The
// file is refused before anything changes when the user may not write it ("Unable to
// write FILE: Permission denied"), and while another writer holds its lock past a short
// wait. A failure leaves the file as it was and raises EInOutError naming the reason.
void WriteTags(const std::string &FileName, const TId3v2Change &Change, const TId3v1Block *V1Block,
               bool CreateV2 = false);

// One writer at a time: the file FileName open for writing and locked (an OFD lock) while
// the object lives, so that a command can hold it from its read of the tags to its last
// byte; this thread's WriteTags of the file goes through it. Raises EInOutError, before
// anything changes, when the user may not write the file ("Unable to write FILE:
// Permission denied") or another writer still holds it after a short wait.
class TTagWriteLock {
public:
    explicit TTagWriteLock(const std::string &FileName);
    ~TTagWriteLock();
    TTagWriteLock(const TTagWriteLock &) = delete;
    TTagWriteLock &operator=(const TTagWriteLock &) = delete;

    struct THeld;

private:
    THeld *m_Held;
    THeld *m_Previous;
};

// A batch of this thread's tag writes told to the watcher before the first of them is
// written, so that a journal records them in one synced write. Until Rehearsed(),
// WriteTags of a file it would write in place (or whose ID3v1 block alone it would write)
// goes as far as telling the watcher and returns having written nothing; one that would
// rewrite the file tells nothing. Afterwards WriteTags writes again, giving each file
// rehearsed the modification time it was told it would have.
class TTagWriteBatch {
public:
    TTagWriteBatch();
    ~TTagWriteBatch();
    TTagWriteBatch(const TTagWriteBatch &) = delete;
    TTagWriteBatch &operator=(const TTagWriteBatch &) = delete;
    void Rehearsed();

    struct TState;

private:
    TState *m_State;
    TState *m_Previous;
};

// True while this thread's tag writes are being rehearsed: a writer of the file's bytes
// other than WriteTags (an ID3v1 block alone) then writes nothing.
bool RehearsingTagWrites();

// Whether tag writes put the file's modification time back afterwards (off unless set).
void SetKeepModificationTime(bool On);
bool GetKeepModificationTime();

// Whether the common text edits of a tag they fit in are written without TagLib
// (Id3v2TextEdit): on unless turned off, which the tests do to compare the two ways.
void SetTextEditsWithoutTagLib(bool On);

// The former name of WriteTags, for callers not yet moved over.
inline void WriteTagsByCopy(const std::string &FileName, const TId3v2Change &Change, const TId3v1Block *V1Block)
{
    WriteTags(FileName, Change, V1Block);
}
