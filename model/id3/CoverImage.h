#pragma once

#include <cstddef>
#include <string>

// The check an image passes before it is written into a tag as a picture: JPEG or PNG by
// its first bytes, complete and whole by its own structure (the pixel size taken from its
// headers), and not larger than a limit. The pixels themselves are not decoded here.

// The largest picture written unless told otherwise: larger ones are refused.
constexpr std::size_t DefaultCoverLimit = 16u << 20;

struct TCoverImage {
    bool Ok = false;
    std::string MimeType;  // "image/jpeg" or "image/png"
    int Width = 0, Height = 0;
    std::string Error;  // why it was refused, a sentence for the user (English)
};

// The check of the image bytes Data.
TCoverImage CheckCoverImage(const std::string &Data, std::size_t Limit = DefaultCoverLimit);
// The image in the file FileName read (up to Limit and one byte more) into Data and checked;
// a file that cannot be read gives Ok false with the reason.
TCoverImage LoadCoverImage(const std::string &FileName, std::string &Data, std::size_t Limit = DefaultCoverLimit);
