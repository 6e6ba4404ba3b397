/*
 * Supplies the texts of the list's optional columns and controls which of them are shown. The set
 * of shown columns travels as a comma-separated string: ShownListColumns reads it from the header,
 * ShowListColumns writes it back, and ApplyListColumns adds the widths, the thumbnail size and the
 * row height that go with it. AddListColumnMenu is called once the view has its model, and each
 * choice in its menu runs through ApplyListColumns before the caller's callback hears of it. The
 * header itself holds the visibility and the model holds the cover height, so no second copy is
 * kept here.
 */
#include "ui/ListColumns.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "model/MPEGAudio.h"
#include "ui/ListModel.h"

namespace {

// The setting's name of each optional column, in column order from colAlbumArtist.
constexpr std::array<const char *, ListColumnCount - FirstOptionalColumn> OptionalNames{
    "AlbumArtist", "Disc", "Genre", "Year", "Composer", "Cover"};

// Strips spaces but not tabs: "  Cover " has its first other character at 2 and its last at 6, so
// 5 characters remain. A text of spaces alone gives an empty string, which also keeps npos out of
// substr.
std::string Trimmed(std::string Text)
{
    const auto first = Text.find_first_not_of(' ');
    const auto last = Text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : Text.substr(first, last - first + 1);
}

}  // namespace

// Genre and Year are settled first because Entry.Info can supply them without an ID3v2 tag; the
// other fields exist in that tag alone and are empty when there is none.
std::string ListExtraText(const TMPEGAudio &Entry, TListExtra Field)
{
    switch (Field) {
    case TListExtra::Genre:
        // An entry without a genre shows none, not ID3v1's "Unknown".
        return Entry.Info.Genre < GenreNames.size() || (Entry.ShowsId3v2() && !Entry.GetId3v2()->Genre.empty())
                   ? Entry.GetGenreText()
                   : std::string();
    case TListExtra::Year: {
        // The text may hold NUL characters, so it is cut at the first one before the spaces go;
        // without a NUL, find gives npos and the whole text stays.
        const std::string year = Entry.Info.Year.str();
        return Trimmed(year.substr(0, year.find('\0')));
    }
    default: break;
    }
    const TId3v2Texts *v2 = Entry.GetId3v2();
    if (!v2)
        return {};
    switch (Field) {
    case TListExtra::AlbumArtist: return v2->AlbumArtist;
    case TListExtra::Disc: return v2->Disc;
    case TListExtra::Composer: return v2->Composer;
    default: return {};
    }
}

bool ListHasCover(const TMPEGAudio &Entry)
{
    const TId3v2Texts *v2 = Entry.GetId3v2();
    return v2 && v2->HasCover;
}

// Goes by logical index, so the names come in column order even after sections were moved on
// screen. With no optional column shown the result is empty.
std::string ShownListColumns(const QHeaderView &Header)
{
    std::string names;
    for (int c = FirstOptionalColumn; c < ListColumnCount; ++c)
        if (c < Header.count() && !Header.isSectionHidden(c))
            names += (names.empty() ? "" : ",") +
                     std::string(OptionalNames[static_cast<std::size_t>(c - FirstOptionalColumn)]);
    return names;
}

void ShowListColumns(QHeaderView &Header, const std::string &Names)
{
    std::vector<std::string> wanted;
    std::size_t at = 0;
    // The test is <= so that the part after the last comma is taken too. For "Disc, Year" the
    // first part ends at 4 and the second runs from 5 to the end at 10; at then becomes 11 and the
    // loop stops. An empty Names yields one empty part, which matches no column, so all of them
    // are hidden.
    while (at <= Names.size()) {
        const std::size_t comma = std::min(Names.find(',', at), Names.size());
        wanted.push_back(Trimmed(Names.substr(at, comma - at)));
        at = comma + 1;
    }
    for (int c = FirstOptionalColumn; c < ListColumnCount && c < Header.count(); ++c) {
        const std::string name = OptionalNames[static_cast<std::size_t>(c - FirstOptionalColumn)];
        Header.setSectionHidden(c, std::find(wanted.begin(), wanted.end(), name) == wanted.end());
    }
}

// The order matters: visibility is set first because the widths and the row height depend on it,
// and the model's cover height comes before the sizes computed from it.
void ApplyListColumns(QTableView &View, TListModel &Model, const std::string &Names, int CoverHeight)
{
    QHeaderView &header = *View.horizontalHeader();
    ShowListColumns(header, Names);
    // A column shown with next to no width could hardly be seen or grasped, so below 8 pixels it
    // gets its designed width back; a width the user chose above that stays.
    for (int c = FirstOptionalColumn; c < ListColumnCount; ++c)
        if (!header.isSectionHidden(c) && header.sectionSize(c) < 8)
            header.resizeSection(c, TListModel::ColumnWidth(c));
    // The model clamps the height, so the lines below ask it for the value instead of using the
    // parameter.
    Model.SetCoverHeight(CoverHeight);
    // Rows of one height still: the thumbnails' when they are shown, the text's otherwise.
    const int text = View.fontMetrics().height() + 4;
    const bool thumbs = Model.CoverHeight() > 0 && !header.isSectionHidden(colCover);
    // With a text height of 20 and covers of 64 the rows become 66 high, and the Cover column at
    // least 72 wide. The column is not narrowed again when a smaller height follows.
    View.verticalHeader()->setDefaultSectionSize(thumbs ? std::max(text, Model.CoverHeight() + 2) : text);
    if (thumbs && header.sectionSize(colCover) < Model.CoverHeight() + 8)
        header.resizeSection(colCover, Model.CoverHeight() + 8);
}

void AddListColumnMenu(QTableView &View, TListModel &Model,
                       std::function<void(const std::string &Names, int CoverHeight)> Changed)
{
    // A header has no sections before its view has a model, and the loop below would then do
    // nothing.
    QHeaderView &header = *View.horizontalHeader();
    // The optional columns stand before the path, which stretches to the window's edge.
    for (int c = FirstOptionalColumn; c < ListColumnCount && c < header.count(); ++c) {
        // Each column takes the path's current place and pushes the path one to the right, so the
        // optional columns keep their own order in front of it.
        header.moveSection(header.visualIndex(c), header.visualIndex(colFileName));
        // Set before hiding, since the header remembers the width of a hidden section and restores
        // it when the section is shown.
        header.resizeSection(c, TListModel::ColumnWidth(c));
        header.setSectionHidden(c, true);
    }
    header.setContextMenuPolicy(Qt::CustomContextMenu);
    // View and Model are captured by reference and must live as long as the header can ask for its
    // menu; Changed is copied.
    QObject::connect(&header, &QWidget::customContextMenuRequested, &header,
                     [&View, &Model, Changed](const QPoint &Pos) {
                         QHeaderView &h = *View.horizontalHeader();
                         // Built anew for each request, so the ticks show the present state, and
                         // deleted when it closes.
                         auto *menu = new QMenu(&h);
                         menu->setObjectName(QStringLiteral("ListColumnMenu"));
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         // Common end of both kinds of choice. Changed may be empty; otherwise it
                         // gets the height as the model clamped it.
                         auto changed = [&View, &Model, Changed](const std::string &Names, int Height) {
                             ApplyListColumns(View, Model, Names, Height);
                             if (Changed)
                                 Changed(Names, Model.CoverHeight());
                         };
                         for (int c = FirstOptionalColumn; c < ListColumnCount && c < h.count(); ++c) {
                             QAction *tick = menu->addAction(h.model()->headerData(c, Qt::Horizontal).toString());
                             tick->setObjectName(
                                 QString::fromLatin1(OptionalNames[static_cast<std::size_t>(c - FirstOptionalColumn)]));
                             tick->setCheckable(true);
                             // Set before the connection is made, so that filling the menu does
                             // not count as a change.
                             tick->setChecked(!h.isSectionHidden(c));
                             QObject::connect(tick, &QAction::toggled, &h, [&h, &Model, c, changed](bool On) {
                                 // The header changes first, because ShownListColumns reads the
                                 // new set of names from it.
                                 h.setSectionHidden(c, !On);
                                 changed(ShownListColumns(h), Model.CoverHeight());
                             });
                         }
                         QMenu *heights = menu->addMenu(QCoreApplication::translate("TListModel", "Cover Thumbnails"));
                         heights->setObjectName(QStringLiteral("CoverHeightMenu"));
                         // The group is exclusive, so one height is ticked at a time; a current
                         // height that is not in CoverHeights leaves them all unticked.
                         auto *group = new QActionGroup(heights);
                         for (int height : CoverHeights) {
                             QAction *a = heights->addAction(
                                 height == 0 ? QCoreApplication::translate("TListModel", "A Mark Only")
                                             : QCoreApplication::translate("TListModel", "%1 Pixels High").arg(height));
                             a->setObjectName(QStringLiteral("CoverHeight%1").arg(height));
                             a->setCheckable(true);
                             a->setChecked(Model.CoverHeight() == height);
                             group->addAction(a);
                             // Uses triggered, not toggled, which would also fire for the height
                             // that loses its tick.
                             QObject::connect(a, &QAction::triggered, &h, [&h, height, changed] {
                                 // Thumbnails are for a Cover column that is shown.
                                 std::string names = ShownListColumns(h);
                                 // Cover is the last of the optional names, so appending it keeps
                                 // column order: "Disc" becomes "Disc,Cover".
                                 if (height > 0 && h.isSectionHidden(colCover))
                                     names += (names.empty() ? "" : ",") + std::string("Cover");
                                 changed(names, height);
                             });
                         }
                         // popup returns at once, which is why the menu lives on the heap and not
                         // in this function's scope.
                         menu->popup(h.viewport()->mapToGlobal(Pos));
                     });
}
