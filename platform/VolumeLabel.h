#pragma once

#include <string>
#include <sys/types.h>

// The label of the file system that holds Path; empty when it has none or the path
// cannot be examined.
std::string GetVolumeLabel(const std::string &Path);

// The same for a file system known by its device number (stat's st_dev).
std::string GetVolumeLabelOfDevice(dev_t Device);
