#include "ui/ListView.h"

#include <algorithm>

#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>

#include "ui/ListModel.h"

namespace {

class TMiddleElideDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->textElideMode = Qt::ElideMiddle;
    }
};

}  // namespace

TListView::TListView(QWidget *Parent) : QTableView(Parent)
{
    setItemDelegateForColumn(colFileName, new TMiddleElideDelegate(this));
}

void TListView::setModel(QAbstractItemModel *Model)
{
    QTableView::setModel(Model);
    if (Model)
        connect(Model, &QAbstractItemModel::modelReset, this, &TListView::FitPosColumn);
}

void TListView::FitPosColumn()
{
    // The text of a cell has the focus frame's margin on either side.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int needed = fontMetrics().horizontalAdvance(QString::number(model()->rowCount())) + 2 * margin + 2;
    if (horizontalHeader()->sectionSize(colPos) < needed)
        horizontalHeader()->resizeSection(colPos, needed);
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
