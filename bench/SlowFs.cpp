// A slow mount for the benchmarks: a read-only FUSE view of a folder that answers each
// look-up, attribute and read request only after a delay, as a file server across a
// network would. The kernel keeps the names it has looked up (for an hour, as a network
// file system's client keeps a folder it knows) and no attributes, so that every stat of
// a file costs a round trip; it checks no permissions itself, which would ask for the
// attributes of every folder on the way as well (a network client keeps those a while).
//
//   slowfs SOURCE MOUNTPOINT DELAY_US [fuse options]   (unmount with fusermount3 -u)
#define FUSE_USE_VERSION 35

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string g_Source;
std::chrono::microseconds g_Delay{0};

std::string SourceOf(const char *Path)
{
    return g_Source + Path;
}

// The network's round trip.
void RoundTrip()
{
    if (g_Delay.count() > 0)
        std::this_thread::sleep_for(g_Delay);
}

void *Init(fuse_conn_info *, fuse_config *Config)
{
    Config->use_ino = 1;
    Config->entry_timeout = 3600;
    Config->attr_timeout = 0;
    Config->negative_timeout = 0;
    return nullptr;
}

int GetAttr(const char *Path, struct stat *St, fuse_file_info *)
{
    RoundTrip();
    return lstat(SourceOf(Path).c_str(), St) == 0 ? 0 : -errno;
}

int ReadDir(const char *Path, void *Buffer, fuse_fill_dir_t Fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    RoundTrip();
    DIR *dir = opendir(SourceOf(Path).c_str());
    if (!dir)
        return -errno;
    while (const dirent *e = readdir(dir))
        Fill(Buffer, e->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(dir);
    return 0;
}

int Open(const char *Path, fuse_file_info *Info)
{
    RoundTrip();
    if ((Info->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = open(SourceOf(Path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    Info->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char *, char *Buffer, size_t Size, off_t Offset, fuse_file_info *Info)
{
    RoundTrip();
    const ssize_t got = pread(static_cast<int>(Info->fh), Buffer, Size, Offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int Release(const char *, fuse_file_info *Info)
{
    close(static_cast<int>(Info->fh));
    return 0;
}

int StatFs(const char *Path, struct statvfs *St)
{
    return statvfs(SourceOf(Path).c_str(), St) == 0 ? 0 : -errno;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: slowfs SOURCE MOUNTPOINT DELAY_US [fuse options]\n");
        return 2;
    }
    char *source = realpath(argv[1], nullptr);
    if (!source) {
        std::perror(argv[1]);
        return 2;
    }
    g_Source = source;
    std::free(source);
    g_Delay = std::chrono::microseconds(std::atol(argv[3]));
    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    ops.release = Release;
    ops.statfs = StatFs;
    // A server answers many requests at once: a thread for each the kernel sends.
    std::vector<char *> args = {argv[0], argv[2], const_cast<char *>("-o"), const_cast<char *>("ro,max_threads=256")};
    for (int i = 4; i < argc; ++i)
        args.push_back(argv[i]);
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
