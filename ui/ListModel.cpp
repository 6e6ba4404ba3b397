/*
 * Presents the entries of a TMPEGAudioList as a Qt table without copying them. The view asks data
 * for each cell, and the answer is made on the spot from the entry: its text, a muted colour and
 * tool tip when EntryFault finds a reason, or a picture in the Cover column. The row count is a
 * stored number that changes through SetList and SetCount, so after the list grows or shrinks one
 * of them must be called; until then the code checks rows against the list's real count as well.
 * Captions, widths and alignments come from one table indexed by column.
 */
#include "ui/ListModel.h"

#include <algorithm>
#include <array>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include "model/MPEGAudio.h"
#include "model/PlaylistText.h"
#include "model/StatusText.h"
#include "model/text/TextUtils.h"
#include "platform/Locale.h"
#include "tags/CoverPanel.h"
#include "ui/ListColumns.h"

namespace {

// Caption holds the untranslated source text, which headerData translates at each request; Width
// is in pixels.
struct TColumnInfo {
    const char *Caption;
    int Width;
    Qt::Alignment Align;
};

// The order must follow the column constants, since the column number is the index. An entry
// missing at the end would still compile and leave a column with a null caption and no width.
constexpr std::array<TColumnInfo, ListColumnCount> Columns{{
    {QT_TRANSLATE_NOOP("TListModel", "Pos"), 30, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TListModel", "Artist"), 130, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TListModel", "Title"), 130, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TListModel", "Time"), 60, Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("TListModel", "Bps"), 40, Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("TListModel", "Length"), 60, Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("TListModel", "Tags"), 50, Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("TListModel", "File Name & Path"), 350, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TListModel", "Album Artist"), 130, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TListModel", "Disc"), 40, Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("TListModel", "Genre"), 90, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TListModel", "Year"), 44, Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("TListModel", "Composer"), 130, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TListModel", "Cover"), 44, Qt::AlignHCenter},
}};

// The Cover column's mark: a small framed picture, drawn once.
const QPixmap &CoverMark()
{
    // Made on the first call, when the application object a QPixmap needs exists. The colours are
    // those of the palette at that moment and stay so if the palette changes.
    static const QPixmap mark = [] {
        QPixmap p(12, 12);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        const QPalette pal = QGuiApplication::palette();
        painter.setPen(pal.color(QPalette::Text));
        painter.setBrush(pal.color(QPalette::Highlight));
        // The outline is one pixel wider and higher than the numbers given, so it fills columns 0
        // to 11 of the 12-pixel picture and rows 1 to 10.
        painter.drawRect(0, 1, 11, 9);
        painter.setBrush(pal.color(QPalette::Base));
        painter.drawEllipse(QPoint(4, 4), 1, 1);
        return p;
    }();
    return mark;
}

}  // namespace

// The first test that holds decides, so an entry gets one reason at most. The empty result doubles
// as the sign of a sound row, which data relies on for both colour and tool tip.
QString EntryFault(const TMPEGAudio &Entry)
{
    if (Entry.IsMissing())
        return QCoreApplication::translate("TListModel", "Not found: no file has this name.");
    if (Entry.IsUnreadable())
        return QCoreApplication::translate("TListModel", "Cannot be read: the file could not be opened.");
    if (Entry.IsNotAudio())
        return QCoreApplication::translate("TListModel", "Not MPEG audio: no valid frame header in this file.");
    return {};
}

TListModel::TListModel(QObject *Parent) : QAbstractTableModel(Parent) {}

// List is borrowed and must outlive its use here, or be replaced by another call. The count
// changes between the begin and end calls, as views require; the reset signal also makes TListView
// fit its Pos and Length columns.
void TListModel::SetList(const TMPEGAudioList *List)
{
    beginResetModel();
    m_List = List;
    m_Count = List ? List->Count() : 0;
    endResetModel();
}

void TListModel::SetCount()
{
    beginResetModel();
    m_Count = m_List ? m_List->Count() : 0;
    endResetModel();
}

void TListModel::RowsChanged(int First, int Last)
{
    // A range that does not fit is dropped whole, not clipped: with 10 rows, 3 to 9 is reported
    // and 3 to 10 is not. An empty range, with First above Last, is passed over.
    if (First <= Last && First >= 0 && Last < m_Count)
        emit dataChanged(index(First, 0), index(Last, ListColumnCount - 1));
}

int TListModel::rowCount(const QModelIndex &Parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return Parent.isValid() ? 0 : m_Count;
}

int TListModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : ListColumnCount;
}

// Roles that need no entry are answered first; the entry is fetched once the role is known to need
// it and the row is known to exist in the list.
QVariant TListModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.column() < 0 || Index.column() >= ListColumnCount)
        return {};
    if (Role == Qt::TextAlignmentRole)
        return static_cast<int>(Columns[static_cast<std::size_t>(Index.column())].Align | Qt::AlignVCenter);
    // Stands ahead of the role filter below, which would reject it, and so needs its own check of
    // the list and the row.
    if (Role == Qt::DecorationRole && Index.column() == colCover && m_List && Index.row() < m_List->Count())
        return CoverDecoration(*m_List->GetItem(Index.row()));
    if (Role != Qt::DisplayRole && Role != Qt::ToolTipRole && Role != Qt::ForegroundRole)
        return {};
    // The count is the one last set; the list may have shrunk since (an operation that
    // stopped halfway).
    if (!m_List || Index.row() >= m_List->Count())
        return {};
    const TMPEGAudio &entry = *m_List->GetItem(Index.row());
    // A row without audio is muted, and its tool tip says why.
    if (Role == Qt::ForegroundRole) {
        if (EntryFault(entry).isEmpty())
            return {};
        return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }
    if (Role == Qt::ToolTipRole) {
        // The path column's tool tip is the name, with the fault on a second line if there is one;
        // the other columns show the fault alone or no tool tip.
        const QString fault = EntryFault(entry);
        if (Index.column() != colFileName)
            return fault.isEmpty() ? QVariant() : QVariant(fault);
        const QString path = QString::fromStdString(ShownEntryName(entry));
        return fault.isEmpty() ? path : path + QLatin1Char('\n') + fault;
    }
    return QString::fromStdString(ListViewData(*m_List, Index.row(), Index.column()));
}

QVariant TListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // Row headers are left to the base class, which numbers them from 1.
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= ListColumnCount)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    const TColumnInfo &c = Columns[static_cast<std::size_t>(Section)];
    if (Role == Qt::DisplayRole)
        return QCoreApplication::translate("TListModel", c.Caption);
    if (Role == Qt::TextAlignmentRole)
        return static_cast<int>(c.Align | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TListModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag the view opens no editor in a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Out-of-range heights are pulled in: 200 becomes 128 and -5 becomes 0. The reset happens even
// when the height stays the same, and ApplyListColumns calls this for a mere change of columns
// too; a reset clears a Qt view's selection and current cell.
void TListModel::SetCoverHeight(int Pixels)
{
    beginResetModel();
    m_CoverHeight = std::clamp(Pixels, 0, MaxCoverRowHeight);
    endResetModel();
}

QVariant TListModel::CoverDecoration(const TMPEGAudio &Entry) const
{
    if (!ListHasCover(Entry))
        return {};
    if (m_CoverHeight <= 0)
        return CoverMark();
    // The pictures are read only for the rows the view paints, and kept for the next paint.
    const QImage thumb = CoverThumbnail(Entry.GetFileName(), m_CoverHeight);
    // A cover that yields no thumbnail still gets the mark, so the column shows that the tag holds
    // a picture.
    return thumb.isNull() ? QVariant(CoverMark()) : QVariant(thumb);
}

// Takes the largest file as the one with the longest text, which spares formatting every row. It
// still goes through all rows, and TListView asks for it after each reset and data change.
QString TListModel::WidestLengthText() const
{
    std::int64_t largest = 0;
    // The smaller of the two counts is the limit, as the stored one may be out of date; without a
    // list the loop does not run and the text is that of length 0.
    for (int i = 0; m_List && i < std::min(m_Count, m_List->Count()); ++i)
        largest = std::max(largest, m_List->GetItem(i)->Info.FileLength);
    return QString::fromStdString(FormatMegabytes(largest, FormatSettings) + " MB");
}

// A number outside the table gives 0 instead of reading past its end.
int TListModel::ColumnWidth(int Column)
{
    return Column >= 0 && Column < ListColumnCount ? Columns[static_cast<std::size_t>(Column)].Width : 0;
}
