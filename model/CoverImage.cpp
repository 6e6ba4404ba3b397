/*
 * Both functions return a TCoverImage with its Error text set; the one taking a file name also
 * empties the caller's Data.
 */
#include "model/CoverImage.h"

TCoverImage CheckCoverImage(const std::string &Data, std::size_t Limit)
{
    (void)Data;
    (void)Limit;
    TCoverImage image;
    image.Error = "not checked";
    return image;
}

TCoverImage LoadCoverImage(const std::string &FileName, std::string &Data, std::size_t Limit)
{
    (void)FileName;
    (void)Limit;
    Data.clear();
    TCoverImage image;
    image.Error = "not read";
    return image;
}
