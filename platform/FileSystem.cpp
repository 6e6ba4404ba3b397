/*
 * Looks up names in the file system, converts between names, paths and file URLs as text, and
 * replaces files whole. A replacement runs through TSafeFileWriter: the constructor follows links
 * to the real target and creates a temporary file beside it, Write gathers bytes that Flush hands
 * to the system, and Commit puts the finished file under the target's name. Without a completed
 * Commit the destructor removes the temporary file and the target stays as it was. The lookups and
 * URL conversions answer a failure with false, an empty result or a fallback, RenameNoReplace
 * returns an errno, and the writer throws FileError.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/Errors.h"

// stat follows links, so a link to a regular file counts and a dangling one does not. A name that
// cannot be looked at, for want of permission say, is false too.
bool FileExists(const std::string &Name)
{
    struct stat st;
    return !Name.empty() && stat(Name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder that cannot be opened gives the same empty list as one with nothing in it.
std::vector<TFolderEntry> ListFolder(const std::string &Folder)
{
    std::vector<TFolderEntry> entries;
    DIR *dir = opendir(Folder.c_str());
    if (!dir)
        return entries;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDir = entry->d_type == DT_DIR;
        // Some file systems leave the type out of the directory entry, so it is asked for here.
        // lstat rather than stat keeps the answer the same as from d_type: a link to a folder is
        // not a folder.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            const std::string full = Folder + (Folder.ends_with('/') ? "" : "/") + name;
            isDir = lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({name, isDir});
    }
    closedir(dir);
    // Names equal but for case keep one order all the same: byte order decides.
    std::vector<std::pair<std::string, std::size_t>> keys;
    // The upper-case keys are made once per name instead of at each comparison; the index leads
    // back to the entry.
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(UpperCaseAZ(entries[i].Name), i);
    std::sort(keys.begin(), keys.end(), [&](const auto &A, const auto &B) {
        return A.first != B.first ? A.first < B.first : entries[A.second].Name < entries[B.second].Name;
    });
    std::vector<TFolderEntry> sorted;
    sorted.reserve(entries.size());
    // The entries may be moved from only now, since the comparison above still reads their names.
    for (const auto &k : keys)
        sorted.push_back(std::move(entries[k.second]));
    return sorted;
}

bool DirectoryExists(const std::string &Name)
{
    struct stat st;
    return !Name.empty() && stat(Name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The buffer doubles while the path does not fit (ERANGE). On another error, such as a current
// folder that has been removed, the root stands in, so the result is never empty.
std::string GetCurrentDir()
{
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// The variable counts only when it holds an absolute path; a relative one is ignored, as if unset.
// Otherwise Fallback is put under the home folder: HOME "/home/u/" with Fallback ".config" gives
// "/home/u/.config".
std::string XdgBaseFolder(const char *Variable, std::string_view Fallback)
{
    std::string base;
    const char *value = std::getenv(Variable);
    if (value && value[0] == '/') {
        base = value;
    } else {
        const char *home = std::getenv("HOME");
        if (home && home[0]) {
            base = home;
        } else if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir) {
            base = pw->pw_dir;
        }
        // Stripping first avoids a double separator. A home of "/", or none found at all, becomes
        // empty here and ends as "/" plus Fallback.
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        base += '/';
        base += Fallback;
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

std::string WriteFailureReason(const std::exception &Failure)
{
    if (const auto *io = dynamic_cast<const EInOutError *>(&Failure)) {
        // A folder or a device has its own words; the rest are the system's.
        if (io->ErrorCode == EINVAL && io->FixedText() &&
            std::string_view(io->FixedText()).ends_with("not a regular file"))
            return "not a regular file";
        // Zero or a negative code is no errno, so the exception's own text is used for it.
        if (io->ErrorCode > 0)
            return SysErrorMessage(io->ErrorCode);
    }
    return Failure.what();
}

std::string CreatePrivateTempFolder(const std::string &Prefix)
{
    // With an error code passed in, a temporary folder setting that names no folder leads to
    // "/tmp" instead of an exception.
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty())
        base = "/tmp";
    if (base.back() != '/')
        base += '/';
    std::string pattern = base + Prefix + "XXXXXX";
    // mkdtemp writes the chosen letters over the X's, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp creates the folder with mode 700 and fails rather than reuse one.
    if (!mkdtemp(name.data())) {
        throw FileError(TFileAction::CreateFolderIn, base, errno);
    }
    return name.data();
}

namespace {

// True when Path is already what ExpandFileName makes of it: absolute, with no empty, "."
// or ".." part (a trailing separator allowed). Most names of a playlist or a folder walk
// are, and they are then taken as they stand.
bool IsExpanded(std::string_view Path)
{
    if (Path.empty() || Path[0] != '/')
        return false;
    for (std::size_t start = 1; start < Path.size();) {
        std::size_t slash = Path.find('/', start);
        if (slash == std::string_view::npos)
            slash = Path.size();
        const std::string_view part = Path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        // After the last part this passes the end and stops the loop. For "/a/" it lands exactly
        // on the end, so the trailing separator is not seen as an empty part, while "/a//" is
        // refused.
        start = slash + 1;
    }
    return true;
}

}  // namespace

// A relative Name is joined to Base, or to the current folder when Base is empty. Base should be
// absolute, because the rebuilt path starts with "/" whatever it was. The disk is not consulted
// for the parts: "/a/link/../b" becomes "/a/b" wherever the link leads.
std::string ExpandFileName(const std::string &Name, const std::string &Base)
{
    std::string joined;
    if (!Name.empty() && Name[0] == '/') {
        if (IsExpanded(Name))
            return Name;
        joined = Name;
    } else {
        const std::string base = Base.empty() ? GetCurrentDir() : Base;
        joined.reserve(base.size() + 1 + Name.size());
        joined = base;
        if (joined.empty() || joined.back() != '/')
            joined += '/';
        joined += Name;
        if (IsExpanded(joined))
            return joined;
    }
    // Resolve "." and ".." as text; a trailing separator stays.
    std::vector<std::string_view> parts;
    // The parts are views into joined, which must stay unchanged until out is built.
    // "/a/./b/../c/" leaves the parts a and c and gives "/a/c/".
    std::string_view rest(joined);
    bool trailing = !rest.empty() && rest.back() == '/';
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root stays there: "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    out.reserve(joined.size());
    for (auto part : parts) {
        out += '/';
        out += part;
    }
    if (out.empty() || trailing)
        out += '/';
    return out;
}

std::string ExtractFileName(std::string_view Path)
{
    std::size_t slash = Path.rfind('/');
    return std::string(slash == std::string_view::npos ? Path : Path.substr(slash + 1));
}

// The separator is kept, so this and ExtractFileName put together give Path again. A bare name
// gives an empty string, which callers opening the folder must turn into ".".
std::string ExtractFilePath(std::string_view Path)
{
    std::size_t slash = Path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(Path.substr(0, slash + 1));
}

// The dot is sought in the name alone, so one in a folder's name does not count. "a.tar.gz" gives
// ".gz", and ".profile" is all extension.
std::string ExtractFileExt(std::string_view Path)
{
    std::string name = ExtractFileName(Path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// An incomplete or malformed escape stays as it stands. Output is not scanned again: "%2541" gives
// "%41", not "A".
std::string PercentDecode(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        int hi, lo;
        if (Text[i] == '%' && i + 2 < Text.size() && (hi = HexDigitValue(Text[i + 1])) >= 0 &&
            (lo = HexDigitValue(Text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += Text[i];
        }
    }
    return out;
}

std::string FileUrlToPath(std::string_view Url)
{
    if (Url.size() < 5)
        return {};
    std::string scheme(Url.substr(0, 5));
    for (char &c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (scheme != "file:")
        return {};
    std::string_view rest = Url.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        // Only a local host names a file here.
        std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return {};
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            return {};
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return {};
    // The cut comes before the decoding, so an encoded "?" or "#" stays part of the name:
    // "/a%23b#t" gives "/a#b".
    std::size_t cut = rest.find_first_of("?#");
    if (cut != std::string_view::npos)
        rest = rest.substr(0, cut);
    std::string out = PercentDecode(rest);
    // A decoded %00 would end the name early in the system's calls, which take C strings.
    if (out.find('\0') != std::string::npos)
        return {};
    return out;
}

std::string PercentEncodePath(std::string_view Path)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(Path.size());
    for (char ch : Path) {
        // Unsigned, or a byte above 0x7F could give a negative index into Hex. A UTF-8 "é" (C3 A9)
        // becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 0x0F];
        }
    }
    return out;
}

// Path should be absolute: the first part of a relative one would stand where the host belongs,
// and FileUrlToPath would not give it back.
std::string FileUrl(std::string_view Path)
{
    return "file://" + PercentEncodePath(Path);
}

namespace {

// The name a write to Name replaces: a symbolic link is followed, through a chain of
// links, to the name at its end, so that the link itself stays a link.
std::string WriteTargetOf(const std::string &Name)
{
    std::string path = Name;
    // The limit the system itself puts on a chain of links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A name that does not exist ends the walk too, so writing through a dangling link creates
        // the file it points to.
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // readlink cuts a long target without an error, so a full buffer may mean a cut one. The
        // extra byte lets a target of the expected length come back shorter than the buffer.
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n;
        while ((n = readlink(path.c_str(), buf.data(), buf.size())) >= static_cast<ssize_t>(buf.size()))
            buf.resize(buf.size() * 2);  // the link changed since lstat
        if (n < 0) {
            throw FileError(TFileAction::ReadLink, path, errno);
        }
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        // A relative target counts from the link's own folder: "/a/l" pointing to "../b" gives
        // "/a/../b".
        path = !link.empty() && link[0] == '/' ? link : ExtractFilePath(path) + link;
    }
    throw FileError(TFileAction::Write, Name, ELOOP);
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const std::string &Target) : m_Target(WriteTargetOf(Target))
{
    // Only a regular file is replaced: a folder, a pipe or a device under the name would
    // be swapped for a plain file and lost.
    struct stat st;
    if (stat(m_Target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        throw FileError(TFileAction::Write, Target, S_ISDIR(st.st_mode) ? EISDIR : ENotRegularFile);
    }
    // The temporary file shares the target's folder because rename cannot cross file systems.
    std::string folder = ExtractFilePath(m_Target);
    std::string pattern = folder + "." + ExtractFileName(m_Target) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_Fd = mkostemp(name.data(), O_CLOEXEC);
    if (m_Fd < 0) {
        int err = errno;
        throw FileError(TFileAction::CreateFileIn, folder.empty() ? std::string(".") : folder, err);
    }
    m_TempName = name.data();
}

// Text still in the buffer is dropped, not written. After a Commit that failed at the rename the
// descriptor is already closed, but the temporary file is still removed.
TSafeFileWriter::~TSafeFileWriter()
{
    if (m_Fd >= 0)
        close(m_Fd);
    if (!m_Committed && !m_TempName.empty())
        unlink(m_TempName.c_str());
}

// Data is written out once 64 KiB have gathered, so a full disk may show only at a later Write or
// in Commit.
void TSafeFileWriter::Write(std::string_view Data)
{
    m_Buffer += Data;
    if (m_Buffer.size() >= 1 << 16)
        Flush();
}

void TSafeFileWriter::Flush()
{
    std::size_t done = 0;
    while (done < m_Buffer.size()) {
        ssize_t n = write(m_Fd, m_Buffer.data() + done, m_Buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(TFileAction::Write, m_TempName, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    m_Buffer.clear();
}

void TSafeFileWriter::Commit()
{
    Flush();
    // The new file keeps the permissions of the one it replaces.
    struct stat st;
    mode_t mode;
    if (stat(m_Target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0666 & ~022 = 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(m_Fd, mode);
    // The data must be on the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (fsync(m_Fd) != 0)
        throw FileError(TFileAction::Write, m_Target, errno);
    // The member is cleared first, so that the destructor does not close the same number again
    // when close reports an error.
    int fd = m_Fd;
    m_Fd = -1;
    if (close(fd) != 0)
        throw FileError(TFileAction::Write, m_Target, errno);
    if (rename(m_TempName.c_str(), m_Target.c_str()) != 0)
        throw FileError(TFileAction::Replace, m_Target, errno);
    m_Committed = true;
}

int RenameNoReplace(const std::string &From, const std::string &To)
{
    if (renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    // These two say that the file system or the kernel does not know the no-replace flag; another
    // error is final. The fallback looks with lstat, so a dangling link under To counts as taken.
    if (err != EINVAL && err != ENOSYS)
        return err;
    struct stat st;
    if (lstat(To.c_str(), &st) == 0)
        return EEXIST;
    return rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
}

// A rename survives a crash for certain only once its folder is synced. TFileRewrite::Commit calls
// this when its rename is already done, so failures here are not reported.
void SyncFolder(const std::string &Folder)
{
    const int fd = open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}
