#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/File.h"

// A file's new content: NewHead in place of its first OldHead bytes and NewTail in place
// of its last OldTail bytes; what lies between stays as it is.
struct THeadTailEdit {
    std::int64_t OldHead = 0;
    std::string_view NewHead;
    std::int64_t OldTail = 0;
    std::string_view NewTail;
};

// A rewrite of a file whose head changes length. By a copy renamed over the file where
// the copy can be everything the file was: the file has one name, its folder takes a new
// file (unnamed until complete where the file system allows it), and the copy takes the
// file's owner, group, mode and extended attributes (ACLs among them). Otherwise in place,
// the bytes after the head moved by the difference: a hard link stays one file, and a
// writable file in a read-only folder is written all the same.
class TFileRewrite {
public:
    enum class TWay { Copy, InPlace };

    // File is open for reading and writing (and locked by the caller); Path is its name,
    // a link's target. Edit's texts must outlive the object. The file gets MTimeNs as its
    // modification time, so that its stamp is known before it is written (in place, only
    // where this user owns the file or may give it any time).
    TFileRewrite(TFile &File, std::string Path, const THeadTailEdit &Edit, std::int64_t MTimeNs);
    ~TFileRewrite();
    TFileRewrite(const TFileRewrite &) = delete;
    TFileRewrite &operator=(const TFileRewrite &) = delete;

    // Makes the copy, complete and on the disk, when the file can be copied; otherwise
    // the rewrite will be in place. EInOutError naming the file when it fails.
    void Prepare();
    TWay Way() const { return m_Way; }
    // The file as it will be once committed: its size and time.
    const TFileIdentity &Expected() const { return m_Expected; }
    // The copy renamed over the file, or the file rewritten in place; File then is the
    // file under Path, still locked. EInOutError naming the file when it fails.
    void Commit();

private:
    bool TryCopy();
    void Shift();

    TFile &m_File;
    std::string m_Path;
    THeadTailEdit m_Edit;
    std::int64_t m_MTimeNs;
    struct stat m_Status {};
    TWay m_Way = TWay::InPlace;
    TFile m_Copy;
    bool m_CopyUnnamed = false;
    std::string m_CopyName;  // the named copy's, where the folder cannot hold an unnamed one
    TFileIdentity m_Expected;
};

// Removes the copies in Folder that a write stopped before it ended left behind: names of
// the writers' pattern (".NAME.kelvane-XXXXXX") that no living writer holds locked.
void RemoveStaleCopies(const std::string &Folder);
