// The Edit Tag command: one selected row opens the single-file editor, more rows the
// multiple-file editor, which writes one set of fields into every selected file.
#include "ui/Main.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStringList>

#include "model/batch/BatchTags.h"
#include "model/MPEGAudio.h"
#include "model/TagWritePlan.h"
#include "platform/FileSystem.h"
#include "tags/CoverPanel.h"
#include "tags/MultiFileEditor.h"
#include "tags/MultiFileFrames.h"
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
        std::vector<const TMPEGAudio *> entries;
        for (int row : rows)
            entries.push_back(AudioList->GetItem(row));
        dialog.AddFrameFields(*m_Dialogs, entries);
        dialog.LoadFromTag(tag);
        dialog.LbPath->setText(TEditTAG::tr("Path (1°):"));
        dialog.EditPath->setText(
            QFile::decodeName(QByteArray::fromStdString(ExtractFilePath(ListViewData(rows.front(), colFileName)))));
        if (dialog.exec() != QDialog::Accepted)
            return SetListCount();
        const bool fillV1 = dialog.FillV1Requested();
        const bool allFields = dialog.ApplyToAll();
        if (dialog.FrameFields)
            tag.Id3v2Extra = dialog.FrameFields->Change(allFields);
        tag.Offered = dialog.Offered();
        if (!fillV1 && allFields && !ConfirmBlanks(tag, rows))
            return SetListCount();
        // In list order; the first file that fails ends the command with its error, the
        // files before it keep their new tags, and their rows show them. Fill ID3v1 from
        // ID3v2 passes over files without ID3v2 texts.
        std::vector<std::string> files;
        for (int row : rows)
            files.push_back(ListViewData(row, colFileName));
        if (!ConfirmTagWrite(*m_Dialogs, files))
            return;
        std::vector<int> written;
        auto reread = qScopeGuard([&] { RereadRows(written); });
        // Journalled first, all files in one operation, which Undo reverts whole.
        TJournal journal;
        TTagWriteJournal record(journal, "tag", fillV1 ? "Fill ID3v1 from ID3v2" : "Edit Tag", files, false,
                                fillV1 ? TTagWriteFor::Id3v1Copy : TTagWriteFor::Fields);
        for (int row : rows) {
            written.push_back(row);
            if (fillV1) {
                AudioList->GetItem(row)->FillId3v1FromId3v2();
                record.Written(ListViewData(row, colFileName));
            } else {
                tag.SetFileName(ListViewData(row, colFileName));
                tag.WriteToFile(allFields);
                record.Written(tag.FileName);
            }
        }
    }
    SetListCount();
}

bool TMainForm::ConfirmBlanks(const TTagObj &Tag, const std::vector<int> &Rows)
{
    // Under "ID3v1 only" "All fields" blanks what it always did, without a question.
    if (GetTagWrite() == TTagWrite::V1)
        return true;
    std::vector<const TMPEGAudio *> entries;
    for (int row : Rows)
        entries.push_back(AudioList->GetItem(row));
    const std::vector<TBlankedField> blanked = FieldsBlanked(Tag.TagData, Tag.Offered, entries);
    if (blanked.empty())
        return true;
    QStringList lines;
    for (const TBlankedField &f : blanked)
        lines << (f.Files == 1 ? tr("%1 on one file").arg(TEditTAG::tr(f.Name))
                               : tr("%1 on %2 files").arg(TEditTAG::tr(f.Name)).arg(f.Files));
    return m_Dialogs->ConfirmYesNo(
        tr("\"All fields\" writes the fields left empty as blanks. It will blank:\n%1\nWrite them?")
            .arg(lines.join(QStringLiteral("\n")))
            .toStdString());
}

void TMainForm::RereadRows(const std::vector<int> &Rows)
{
    for (int row : Rows) {
        if (row < 0 || row >= AudioList->Count())
            continue;
        ForgetCoverThumbnail(AudioList->GetItem(row)->GetFileName());
        AudioList->GetItem(row)->ReadInfo();
        m_Model->RowsChanged(row, row);
    }
}

void TMainForm::RereadFile(const std::string &FileName)
{
    const std::string name = ExpandFileName(FileName);
    std::vector<int> rows;
    for (int i = 0; i < AudioList->Count(); ++i)
        if (AudioList->GetItem(i)->GetFileName() == name)
            rows.push_back(i);
    RereadRows(rows);
}
