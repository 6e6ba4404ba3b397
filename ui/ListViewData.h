#pragma once

#include <string>

class TMPEGAudioList;

// The texts of the main list's cells, without Qt: what the list model shows, and what the
// commands and tests read of a row.

// The columns of the main list; "Tags" tells which tags the file carries. The eight
// first are always shown; those from colAlbumArtist on are shown when chosen (ListColumns)
// and stand before the path, which takes the rest of the width.
enum TListColumn {
    colPos,
    colArtist,
    colTitle,
    colTime,
    colBps,
    colLength,
    colTags,
    colFileName,
    colAlbumArtist,
    colDisc,
    colGenre,
    colYear,
    colComposer,
    colCover,
    ListColumnCount
};
constexpr int FirstOptionalColumn = colAlbumArtist;

// The text of one cell of row Row (entry Row of List), produced afresh on every call.
std::string ListViewData(const TMPEGAudioList &List, int Row, int Column);
