// The Edit Tag command: one selected row opens the single-file editor, more rows the
// multiple-file editor, which writes one set of fields into every selected file.
#include "ui/Main.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include "model/MPGTools.h"
#include "platform/FileSystem.h"
#include "tags/MultiFileEditor.h"
#include "tags/SingleFileEditor.h"
#include "tags/TagObject.h"
#include "ui/ListModel.h"

void TMainForm::EditTagAExecute()
{
    if (AudioList->Count() == 0)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    TTagObj tag;
    if (rows.size() == 1) {
        ShowSingleFileEditor(*this, this, ListViewData(rows.front(), colFileName));
    } else {
        TEditTAG dialog(this);
        dialog.LoadFromTag(tag);
        dialog.LbPath->setText(TEditTAG::tr("Path (1°):"));
        dialog.EditPath->setText(
            QFile::decodeName(QByteArray::fromStdString(ExtractFilePath(ListViewData(rows.front(), colFileName)))));
        if (dialog.exec() == QDialog::Accepted) {
            const bool allFields = dialog.ApplyToAll();
            // In list order; the first file that fails ends the command with its error,
            // the files before it keep their new tags.
            for (int row : SelectedRows()) {
                tag.SetFileName(ListViewData(row, colFileName));
                tag.WriteToFile(allFields);
            }
        }
    }
    // The entries are not re-read: the rows show the old tags until Refresh.
    SetListCount();
}
