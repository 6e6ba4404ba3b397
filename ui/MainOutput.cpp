// The output commands: the HTML page and the printout, both from a re-read copy, and the
// tape planner from the selected rows.
#include "ui/Main.h"

#include <filesystem>
#include <functional>

#include <QApplication>
#include <QScopeGuard>

#include "model/MPEGAudio.h"
#include "output/HTMLExport.h"
#include "output/PrintLayout.h"
#include "output/PrintOptionsDialog.h"
#include "output/TapeOrganizer.h"
#include "platform/FileSystem.h"
#include "platform/MessagePump.h"
#include "platform/Spreadsheet.h"
#include "platform/Translation.h"
#include "settings/SettingObj.h"

namespace {

// The work of building an output copy: every file read again, so the output shows the
// files as they are on disk now.
std::function<void()> ReadAgain(const TMPEGAudioList &List, TMPEGAudioList &Copy)
{
    return [&List, &Copy] {
        for (int i = 0; i < List.Count(); ++i) {
            PumpMessages();
            const TMPEGAudio &item = *List.GetItem(i);
            TMPEGAudio &copy = *Copy.GetItem(Copy.AddFile(item.GetFileName()));
            // What the playlist said of it: the page's title of a file without a tag.
            if (item.Listed)
                copy.Listed = std::make_unique<TPlaylistEntry>(*item.Listed);
        }
    };
}

}  // namespace

void TMainForm::ExportHTMLExecute()
{
    TFileDialogOptions dlg;
    dlg.Title = tr("Save as HTML file...").toStdString();
    dlg.Filter = tr("HTML files (*.HTML)|*.HTML|All files (*.*)|*.*").toStdString();
    dlg.DefaultExt = "HTML";
    dlg.InitialDir = SettingObj->HTMPath();
    const std::optional<std::string> name = m_Dialogs->SaveFile(dlg);
    if (!name)
        return;
    if (FileExists(*name) && !m_Dialogs->ConfirmOkCancel(FormatUtf8(tr("Overwrite %1?"), {*name})))
        return;
    const std::optional<std::string> title = m_Dialogs->InputBox(
        tr("Title").toStdString(), tr("HTML document title?").toStdString(), DefaultHTMLTitle(*name));
    if (!title)
        return;
    const std::optional<std::string> source =
        m_Dialogs->InputBox(tr("Source").toStdString(), tr("Common source for all files?").toStdString(), "");
    if (!source)
        return;

    TMPEGAudioList copy;
    RunLong(ReadAgain(*AudioList, copy), &copy, AudioList->Count());
    // Cancelled: part of the list is no output of it.
    if (copy.Count() != AudioList->Count())
        return;
    SortForHTML(copy);
    THTMLTexts texts;
    TranslateTexts("THTMLTexts",
                   {&texts.Noname, &texts.Source, &texts.Index, &texts.AlbumSummary, &texts.ArtistSummary,
                    &texts.Artists, &texts.Titles, &texts.Time, &texts.Bytes, &texts.Footer, &texts.NoArtist});
    SaveToHTMFile(copy, *name, *title, *source, texts);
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
    TPrintTexts texts;
    TranslateTexts("TPrintLayout", {&texts.Heading, &texts.UnnamedHeading, &texts.Artist, &texts.Title, &texts.Time,
                                    &texts.Bps, &texts.Length, &texts.FullPathName, &texts.Page});
    // One print job per copy; the heading names the playlist the list came from.
    for (int n = 0; n < copies; ++n)
        PrintList(copy, setup.Canvas(), PlaylistName(), texts);
}

TTapeTexts TMainForm::TapeTexts()
{
    TTapeTexts texts;
    TranslateTexts("TTapeTexts",
                   {&texts.Title, &texts.Artist, &texts.Time, &texts.SideA, &texts.SideB, &texts.Total, &texts.Credit});
    return texts;
}

void TMainForm::MakeTapeExecute()
{
    std::vector<int> rows = SelectedRows();
    if (static_cast<int>(rows.size()) > MaxTapeSongs) {
        m_Dialogs->Information(TranslatedUtf8("TTapeTexts", TooManySongsMessage));
        return;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        OrganizeTape(TTapeListView{*AudioList, std::move(rows)}, Spreadsheet, TapeTexts());
    } catch (const ESpreadsheetNotShown &e) {
        OfferWorkbook(e);
    }
}

void TMainForm::OfferWorkbook(const ESpreadsheetNotShown &Failure)
{
    // The workbook was written but nobody shows it: say where it is, and let it go elsewhere.
    const std::string question = FormatUtf8(tr("%1\n\nThe workbook is at %2.\nSave it somewhere else?"),
                                            {ShownErrorText(Failure), Failure.FileName});
    if (!m_Dialogs->ConfirmYesNo(question))
        return;
    TFileDialogOptions dlg;
    dlg.Title = tr("Save the workbook as").toStdString();
    dlg.Filter = tr("Workbooks (*.xlsx)|*.xlsx|All files (*.*)|*.*").toStdString();
    dlg.DefaultExt = "xlsx";
    dlg.OverwritePrompt = true;
    dlg.InitialDir = SettingObj->M3UPath();
    const std::optional<std::string> target = m_Dialogs->SaveFile(dlg);
    if (!target)
        return;
    std::error_code ec;
    std::filesystem::copy_file(Failure.FileName, *target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        m_Dialogs->Warning(FormatUtf8(tr("The workbook could not be saved as %1: %2"), {*target, ec.message()}));
}
