#pragma once

#include <string>
#include <sys/types.h>

// The label of the file system that holds Path; empty when it has none or the path
// cannot be examined.
std::string GetVolumeLabel(const std::string &Path);

// The same for a file system known by its device number (stat's st_dev).
std::string GetVolumeLabelOfDevice(dev_t Device);

// A label as the name of its link in /dev/disk/by-label has it: udev writes each character
// that is unsafe in a file name as "\xHH"; anything else stands as it is.
std::string DecodeLabelName(const std::string &Name);
