#pragma once

#include <string>

#include <QAbstractTableModel>
#include <QString>

#include "ui/ListViewData.h"

class TMPEGAudio;
class TMPEGAudioList;

// Why an entry's row is muted: no file, a file that cannot be opened, or one without
// MPEG audio; empty for an entry of audio (or one never read).
QString EntryFault(const TMPEGAudio &Entry);

// The main window's list view as a table model. It owns no rows: row i is entry i of the
// list, and every text comes from ListViewData when the view asks for it. Like a virtual
// list view it shows the count it was last given (SetCount), which the commands set after
// they changed the list.
class TListModel : public QAbstractTableModel {
public:
    explicit TListModel(QObject *Parent = nullptr);

    // The list the rows come from (none: no rows); resets the view.
    void SetList(const TMPEGAudioList *List);
    // Sets the row count to the list's count and resets the view.
    void SetCount();
    // Rows First..Last show other entries now (the count is the same).
    void RowsChanged(int First, int Last);

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;

    // The Cover column shows the front cover this many pixels high; 0 shows a mark for
    // a file that has one. Resets the view.
    void SetCoverHeight(int Pixels);
    int CoverHeight() const { return m_CoverHeight; }

    // The Length column's widest text: that of the largest file.
    QString WidestLengthText() const;

    // Designed widths of the columns.
    static int ColumnWidth(int Column);

private:
    const TMPEGAudioList *m_List = nullptr;
    int m_Count = 0;
    int m_CoverHeight = 0;
    QVariant CoverDecoration(const TMPEGAudio &Entry) const;
};
