#pragma once

#include <string>
#include <vector>

#include <QItemSelectionModel>

#include "model/MPEGAudio.h"
#include "tags/ListBrowser.h"
#include "tests/ui/ScriptedDialogs.h"
#include "ui/ListModel.h"

namespace kt {

// A list, its rows and their selection with no main window around them, for the dialogs
// that walk the list. It records the rows it was asked to show and the files to read again.
class TBareBrowser : public TListBrowser {
public:
    explicit TBareBrowser(const std::vector<std::string> &Names) : m_Selection(&m_Rows)
    {
        for (const std::string &n : Names)
            m_List.AddFile(n);
        m_Rows.SetList(&m_List);
        m_Rows.SetCount();
    }
    ~TBareBrowser() { m_Rows.SetList(nullptr); }

    const TMPEGAudioList *BrowsedList() const override { return &m_List; }
    const QAbstractItemModel &BrowsedRows() const override { return m_Rows; }
    QItemSelectionModel &BrowsedSelection() const override { return m_Selection; }
    void ShowRow(int Row) override { Shown.push_back(Row); }
    TDialogs &Dialogs() const override { return m_Dialogs; }
    bool OperationRunning() const override { return false; }
    void RereadFile(const std::string &FileName) override { Reread.push_back(FileName); }

    void Select(int Row)
    {
        m_Selection.select(m_Rows.index(Row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex &i : m_Selection.selectedRows())
            rows.push_back(i.row());
        return rows;
    }
    TScriptedDialogs &Scripted() { return m_Dialogs; }

    std::vector<int> Shown;
    std::vector<std::string> Reread;

private:
    TMPEGAudioList m_List;
    TListModel m_Rows;
    mutable QItemSelectionModel m_Selection;
    mutable TScriptedDialogs m_Dialogs;
};

}  // namespace kt
