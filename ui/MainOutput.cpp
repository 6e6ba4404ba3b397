// The output commands: the HTML page and the printout, both from a re-read copy, and the
// tape planner from the selected rows.
#include "ui/Main.h"

#include <functional>

#include <QApplication>
#include <QScopeGuard>

#include "model/MPGTools.h"
#include "output/HTMLExport.h"
#include "output/PrintLayout.h"
#include "output/PrintOptionsDialog.h"
#include "output/TapeOrganizer.h"
#include "platform/FileSystem.h"
#include "platform/MessagePump.h"
#include "settings/SettingObj.h"

namespace {

// The work of building an output copy: every file read again, so the output shows the
// files as they are on disk now.
std::function<void()> ReadAgain(const TMPEGAudioList &List, TMPEGAudioList &Copy)
{
    return [&List, &Copy] {
        for (int i = 0; i < List.Count(); ++i) {
            PumpMessages();
            Copy.AddFile(List.GetItem(i)->GetFileName());
        }
    };
}

}  // namespace

void TMainForm::ExportHTMLExecute()
{
    TFileDialogOptions dlg;
    dlg.Title = "Save as HTML file...";
    dlg.Filter = "HTML files (*.HTML)|*.HTML|All files (*.*)|*.*";
    dlg.DefaultExt = "HTML";
    dlg.InitialDir = SettingObj->HTMPath();
    const std::optional<std::string> name = m_Dialogs->SaveFile(dlg);
    if (!name)
        return;
    if (FileExists(*name) && !m_Dialogs->ConfirmOkCancel("Overwrite " + *name + "?"))
        return;
    const std::optional<std::string> title =
        m_Dialogs->InputBox("Title", "HTML document title?", DefaultHTMLTitle(*name));
    if (!title)
        return;
    const std::optional<std::string> source = m_Dialogs->InputBox("Source", "Common source for all files?", "");
    if (!source)
        return;

    TMPEGAudioList copy;
    RunLong(ReadAgain(*AudioList, copy), &copy, AudioList->Count());
    // Cancelled: part of the list is no output of it.
    if (copy.Count() != AudioList->Count())
        return;
    SortForHTML(copy);
    SaveToHTMFile(copy, *name, *title, *source);
    SettingObj->SetHTMPath(ExtractFilePath(*name));
}

void TMainForm::PrintExecute()
{
    TPrintSetup &setup = PrintSetup();
    int order = 0;
    int copies = 0;
    {
        TReqPrint req(setup, this);
        if (req.exec() != QDialog::Accepted)
            return;
        order = req.ItemIndex();
        copies = req.Copies();
    }
    // No copies: nothing to print, and no reason to read every file again.
    if (copies <= 0)
        return;

    TMPEGAudioList copy;
    RunLong(ReadAgain(*AudioList, copy), &copy, AudioList->Count());
    // Cancelled: part of the list is no output of it.
    if (copy.Count() != AudioList->Count())
        return;
    SortForPrint(copy, order);
    // One print job per copy; the heading names the playlist the list came from.
    for (int n = 0; n < copies; ++n)
        PrintList(copy, setup.Canvas(), PlaylistName());
}

void TMainForm::MakeTapeExecute()
{
    std::vector<int> rows = SelectedRows();
    if (static_cast<int>(rows.size()) > MaxTapeSongs) {
        m_Dialogs->Information(TooManySongsMessage);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    OrganizeTape(TTapeListView{*AudioList, std::move(rows)}, Spreadsheet);
}
