#include "ui/ListView.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>

#include "ui/ListModel.h"

namespace {

// The path column: a long path keeps its file name in sight.
class TPathDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->textElideMode = Qt::ElideMiddle;
        const QWidget *view = Option->widget;
        const QStyle *style = view ? view->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int room = Option->rect.width() - 2 * margin;
        if (room <= 0)
            return;
        const QString shown = ElidePath(Option->text, QFontMetricsF(Option->font), room);
        // Cut once: the view must not cut the cut text again.
        if (shown != Option->text) {
            Option->text = shown;
            Option->textElideMode = Qt::ElideNone;
        }
    }
};

}  // namespace

QString ElidePath(const QString &Path, const QFontMetricsF &Metrics, int Room)
{
    // Measured in fractions of a pixel, as the view lays the text out: a text that fits by
    // whole pixels only would be cut a second time.
    const qsizetype slash = Path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || Metrics.horizontalAdvance(Path) <= Room)
        return Path;
    const QString name = Path.mid(slash);
    const QString ellipsis(QChar(0x2026));
    if (Metrics.horizontalAdvance(ellipsis + name) > Room)
        return Path;
    // The longest start of the folder part that fits before the ellipsis and the name.
    qsizetype low = 0, high = slash;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (Metrics.horizontalAdvance(Path.left(mid) + ellipsis + name) <= Room)
            low = mid;
        else
            high = mid - 1;
    }
    if (low > 0 && Path.at(low - 1).isHighSurrogate())
        --low;
    return Path.left(low) + ellipsis + name;
}

TListView::TListView(QWidget *Parent) : QTableView(Parent)
{
    setItemDelegateForColumn(colFileName, new TPathDelegate(this));
}

void TListView::setModel(QAbstractItemModel *Model)
{
    QTableView::setModel(Model);
    if (!Model)
        return;
    connect(Model, &QAbstractItemModel::modelReset, this, &TListView::FitPosColumn);
    // Rows read again may have grown.
    if (dynamic_cast<TListModel *>(Model)) {
        connect(Model, &QAbstractItemModel::modelReset, this, &TListView::FitLengthColumn);
        connect(Model, &QAbstractItemModel::dataChanged, this, &TListView::FitLengthColumn);
    }
}

int TListView::CellWidth(const QString &Text) const
{
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return fontMetrics().horizontalAdvance(Text) + 2 * margin + 2;
}

void TListView::FitPosColumn()
{
    const int needed = CellWidth(QString::number(model()->rowCount()));
    if (horizontalHeader()->sectionSize(colPos) < needed)
        horizontalHeader()->resizeSection(colPos, needed);
}

void TListView::FitLengthColumn()
{
    const auto *rows = dynamic_cast<const TListModel *>(model());
    const int needed = rows ? CellWidth(rows->WidestLengthText()) : 0;
    if (horizontalHeader()->sectionSize(colLength) < needed)
        horizontalHeader()->resizeSection(colLength, needed);
}

QModelIndex TListView::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers)
{
    const int rows = model() ? model()->rowCount() : 0;
    if ((Action == MoveHome || Action == MoveEnd) && rows > 0) {
        const int column = std::max(currentIndex().column(), 0);
        return model()->index(Action == MoveHome ? 0 : rows - 1, column);
    }
    return QTableView::moveCursor(Action, Modifiers);
}
