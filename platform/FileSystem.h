#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// True when Name is an existing regular file (a folder is not a file).
bool FileExists(const std::string &Name);
bool DirectoryExists(const std::string &Name);

// The full path of Name: a relative name is taken against Base (the current folder when
// Base is empty); "." and ".." parts and doubled separators are resolved as text, links
// are not followed.
std::string ExpandFileName(const std::string &Name, const std::string &Base = {});

std::string GetCurrentDir();

// The folder an XDG base directory variable names (XDG_CONFIG_HOME, XDG_STATE_HOME,
// XDG_CACHE_HOME), without a final "/": its value when that is an absolute path; else
// (unset, empty, or relative, which the XDG rules say to ignore) Fallback below the home
// folder, as "$HOME/.config" ($HOME unset or empty: the user's home from the password
// database).
std::string XdgBaseFolder(const char *Variable, std::string_view Fallback);

// A new folder in the system's temporary folder, named Prefix and six random characters,
// created exclusively and open to this user only (mode 700); EInOutError when it fails.
std::string CreatePrivateTempFolder(const std::string &Prefix);

// One name of a folder listing; a link to a folder is no folder here.
struct TFolderEntry {
    std::string Name;
    bool IsDir = false;
};
// The entries of Folder but "." and "..", in name order with A-Z compared case-blind:
// the order in which an album's tracks are meant to come. Empty when Folder cannot be read.
std::vector<TFolderEntry> ListFolder(const std::string &Folder);

// The name part (after the last "/") and the folder part (up to and with the last "/").
std::string ExtractFileName(std::string_view Path);
std::string ExtractFilePath(std::string_view Path);

// The extension of the name part, with its point (".mp3"), empty when there is none.
std::string ExtractFileExt(std::string_view Path);

// Text with every "%" and two hexadecimal digits replaced by the byte they stand for.
std::string PercentDecode(std::string_view Text);
// Path with every byte but letters, digits, "-", ".", "_", "~" and "/" percent-encoded.
std::string PercentEncodePath(std::string_view Path);
// A "file:" URL's local path, percent-decoded; empty when Url is not a local file URL.
std::string FileUrlToPath(std::string_view Url);
// A "file://" URL of the full path Path: every byte but letters, digits, "-", ".", "_",
// "~" and "/" percent-encoded, so "#", "%", spaces, quotes and line breaks stay part of
// the name.
std::string FileUrl(std::string_view Path);

// Writes a file through a temporary file in the target's folder, renamed over the target
// by Commit only when everything was written. Destroying it without a commit removes
// the temporary file and leaves the target as it was.
// Why a write failed, as the system words it ("No space left on device", "Permission
// denied", "not a regular file"), for an error of TSafeFileWriter; what() for another.
std::string WriteFailureReason(const std::exception &Failure);

class TSafeFileWriter {
public:
    // A Target that is a symbolic link has the file it points at replaced; the link stays.
    // Throws EInOutError when Target is a folder, a pipe or a device, or when the
    // temporary file cannot be created.
    explicit TSafeFileWriter(const std::string &Target);
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter &) = delete;
    TSafeFileWriter &operator=(const TSafeFileWriter &) = delete;

    // Buffered; throws EInOutError on a failed write.
    void Write(std::string_view Data);
    // Flushes, syncs, gives the file the target's permissions and renames it into place.
    void Commit();

    const std::string &TempName() const { return m_TempName; }

private:
    void Flush();

    std::string m_Target;
    std::string m_TempName;
    int m_Fd = -1;
    std::string m_Buffer;
    bool m_Committed = false;
};

// Renames From to To unless To exists (renameat2 with RENAME_NOREPLACE; where the file
// system cannot tell, a check just before rename(2)). Never copies: across file systems
// the result is EXDEV. 0 on success, otherwise the errno.
int RenameNoReplace(const std::string &From, const std::string &To);

// Syncs the folder Folder, so that names made or removed in it last.
void SyncFolder(const std::string &Folder);
