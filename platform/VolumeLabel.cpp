#include "platform/VolumeLabel.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/AsciiText.h"

std::string DecodeLabelName(const std::string &Name)
{
    std::string out;
    for (std::size_t i = 0; i < Name.size(); ++i) {
        // Two hex digits exactly: "\x4G" or a "\x" at the end are not an escape.
        if (Name[i] == '\\' && i + 3 < Name.size() && Name[i + 1] == 'x') {
            const int high = HexDigitValue(Name[i + 2]), low = HexDigitValue(Name[i + 3]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += Name[i];
    }
    return out;
}

namespace {

std::map<dev_t, std::string> ReadLabels()
{
    std::map<dev_t, std::string> labels;
    const std::string folder = "/dev/disk/by-label";
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return labels;
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (stat((folder + "/" + name).c_str(), &st) == 0 && S_ISBLK(st.st_mode))
            labels[st.st_rdev] = DecodeLabelName(name);
    }
    closedir(dir);
    return labels;
}

// The block device mounted as the file system Device, from the mount table; 0 when
// the table does not name one (a file system without a device, such as a btrfs
// subvolume's anonymous number, is found through its mount source).
dev_t MountSourceDevice(dev_t device)
{
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    std::string want = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, majmin;
        fields >> id >> parent >> majmin;
        if (majmin != want)
            continue;
        std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string fstype, source;
        tail >> fstype >> source;
        struct stat st;
        if (stat(source.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
            return st.st_rdev;
    }
    return 0;
}

struct LabelCache {
    std::mutex Lock;
    std::chrono::steady_clock::time_point ReadAt{};
    bool Valid = false;
    std::map<dev_t, std::string> Labels;        // block device -> label
    std::map<dev_t, std::string> ByFileSystem;  // st_dev of a file -> label
};

LabelCache &Cache()
{
    static LabelCache cache;
    return cache;
}

std::string SharedVolumeLabel(dev_t Device);

}  // namespace

std::string GetVolumeLabelOfDevice(dev_t Device)
{
    // The files of a folder tree lie on one device: each thread keeps the last answer,
    // so that threads analysing side by side do not queue at the shared cache.
    struct TLast {
        bool Valid = false;
        dev_t Device{};
        std::string Label;
        std::chrono::steady_clock::time_point ReadAt{};
    };
    thread_local TLast last;
    const auto asked = std::chrono::steady_clock::now();
    if (last.Valid && last.Device == Device && asked - last.ReadAt <= std::chrono::seconds(1))
        return last.Label;
    last.Label = SharedVolumeLabel(Device);
    last.Device = Device;
    last.ReadAt = asked;
    last.Valid = true;
    return last.Label;
}

namespace {

std::string SharedVolumeLabel(dev_t Device)
{
    LabelCache &c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    // Labels change only when media come and go; a few seconds old is recent enough.
    auto now = std::chrono::steady_clock::now();
    if (!c.Valid || now - c.ReadAt > std::chrono::seconds(5)) {
        c.Labels = ReadLabels();
        c.ByFileSystem.clear();
        c.ReadAt = now;
        c.Valid = true;
    }
    auto known = c.ByFileSystem.find(Device);
    if (known != c.ByFileSystem.end())
        return known->second;
    std::string label;
    auto direct = c.Labels.find(Device);
    if (direct != c.Labels.end()) {
        label = direct->second;
    } else if (!c.Labels.empty()) {
        dev_t source = MountSourceDevice(Device);
        auto viaMount = c.Labels.find(source);
        if (source != 0 && viaMount != c.Labels.end())
            label = viaMount->second;
    }
    c.ByFileSystem[Device] = label;
    return label;
}

}  // namespace

std::string GetVolumeLabel(const std::string &Path)
{
    struct stat st;
    if (stat(Path.c_str(), &st) != 0)
        return {};
    return GetVolumeLabelOfDevice(st.st_dev);
}
