#pragma once

#include <QString>
#include <QTableView>

class QFontMetricsF;

// Path as it fits into Room pixels: the middle of its folder part gives way first, so
// the file name stays whole; when even the name does not fit, Path as it is (the view
// then cuts it in its middle).
QString ElidePath(const QString &Path, const QFontMetricsF &Metrics, int Room);

// The main window's list view. Home and End go to the first and the last row, as in a
// list (a table's own keys move along the row); with Shift they extend the selection,
// with Ctrl they move only the current row. The path column elides in the middle, so a
// long path still shows its file name; the Pos and Length columns grow to their widest
// texts.
class TListView : public QTableView {
public:
    explicit TListView(QWidget *Parent = nullptr);

    void setModel(QAbstractItemModel *Model) override;

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;

private:
    void FitPosColumn();
    void FitLengthColumn();
    // Width of Text in a cell: the text and the focus frame's margin on either side.
    int CellWidth(const QString &Text) const;
};
