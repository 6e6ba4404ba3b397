#pragma once

#include <functional>
#include <string>

class QHeaderView;
class QTableView;
class TListModel;
class TMPEGAudio;

// The list's optional columns: the texts they show, which of them are shown (chosen from
// the header's context menu and kept in the settings as "ListColumns"), and the row
// height the Cover column's thumbnails take ("CoverRowHeight", 0 for a mark).

enum class TListExtra { AlbumArtist, Disc, Genre, Year, Composer };

// The text of an optional column for Entry, from the tag the entry shows.
std::string ListExtraText(const TMPEGAudio &Entry, TListExtra Field);
// Whether Entry's ID3v2 tag holds a picture.
bool ListHasCover(const TMPEGAudio &Entry);

// The tallest thumbnail row the setting takes.
constexpr int MaxCoverRowHeight = 128;

// The setting's names of the optional columns shown in Header, comma-separated in column
// order ("AlbumArtist,Cover").
std::string ShownListColumns(const QHeaderView &Header);
// Shows the optional columns Names names and hides the others; unknown names are passed over.
void ShowListColumns(QHeaderView &Header, const std::string &Names);
// The heights the Cover column's thumbnails offer, 0 (a mark) first.
constexpr int CoverHeights[] = {0, 32, 48, 64, 96};

// Shows the columns Names names and gives the Cover column thumbnails CoverHeight pixels
// high (0: a mark), the rows as high as they need.
void ApplyListColumns(QTableView &View, TListModel &Model, const std::string &Names, int CoverHeight);
// Puts the optional columns before the path, hidden, and gives the header its context
// menu: one tick per optional column and the thumbnails' heights. Changed gets the
// columns shown and the height after each change.
void AddListColumnMenu(QTableView &View, TListModel &Model,
                       std::function<void(const std::string &Names, int CoverHeight)> Changed);
