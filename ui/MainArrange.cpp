// Sorting, shuffling and the settings dialog.
#include "ui/Main.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QScopeGuard>

#include "model/MPEGAudio.h"
#include "model/Shuffle.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Translation.h"
#include "settings/SettingObj.h"
#include "ui/ListModel.h"
#include "ui/ListView.h"
#include "ui/SettingsDialog.h"
#include "ui/SortDialog.h"

namespace {

// The sort neither pumps nor shows progress; a large list takes a moment.
void SortWithBusyCursor(TMPEGAudioList &List)
{
    if (List.Count() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    List.Sort();
}

}  // namespace

void TMainForm::SortExecute(QAction *Sender)
{
    const char *format = nullptr;
    if (Sender == SortArtist)
        format = "%Artist%";
    else if (Sender == SortTitle)
        format = "%Title%";
    else if (Sender == SortPatName)
        format = "%Filename%";
    else
        return;
    // Descending stays as the last advanced sort left it.
    ListView->horizontalHeader()->setSortIndicatorShown(false);
    AudioList->SortMode = 1;
    AudioList->SortFormat = format;
    SortRows();
}

void TMainForm::SortRows()
{
    if (AudioList->Count() > 1)
        RememberList(tr("Sort the List"));
    // The rows hold other entries now: a selection would mark them.
    ForgetSelection();
    if (AudioList->Count() > 1)
        ListChanged();
    SortWithBusyCursor(*AudioList);
    m_Model->RowsChanged(0, AudioList->Count() - 1);
}

void TMainForm::AdavSortExecute()
{
    if (AudioList->Count() == 0)
        return;
    TSortForm form(this);
    // The keys of the last advanced sort, kept in the settings.
    std::vector<std::string> keys;
    std::stringstream stored(SettingObj->SortKeys);
    for (std::string key; std::getline(stored, key, ',');)
        keys.push_back(key);
    form.PresetKeys(keys, SettingObj->SortDescending);
    if (form.exec() != QDialog::Accepted)
        return;
    std::string chosen;
    for (const std::string &key : form.ChosenKeys())
        chosen += (chosen.empty() ? "" : ",") + key;
    SettingObj->SortKeys = chosen;
    SettingObj->SortDescending = form.OrderIndex() != 0;
    AudioList->SortMode = 1;
    AudioList->SortFormat = form.SortTemplate;
    AudioList->Descending = form.OrderIndex() != 0;
    SortRows();
}

namespace {

// The sort a click on a column's caption asks for; empty for the columns that have none.
std::string ColumnSortTemplate(int Column)
{
    // Numbers aligned with leading zeros, so that their texts sort as their values.
    switch (Column) {
    case colArtist: return "%Artist%";
    case colTitle: return "%Title%";
    case colTime: return "%Duration,R,5,0%";
    case colBps: return "%BitRate,R,4,0%";
    case colLength: return "%Length,R,20,0%";
    case colFileName: return "%FilePath%%Filename%";
    default: return {};
    }
}

}  // namespace

void TMainForm::HeaderClick(int Column)
{
    const std::string format = ColumnSortTemplate(Column);
    QHeaderView *header = ListView->horizontalHeader();
    if (format.empty() || AudioList->Count() == 0)
        return;
    // A second click on the same caption sorts the other way round.
    const bool again =
        header->isSortIndicatorShown() && header->sortIndicatorSection() == Column && AudioList->SortFormat == format;
    const bool descending = again && !AudioList->Descending;
    AudioList->SortMode = 1;
    AudioList->SortFormat = format;
    AudioList->Descending = descending;
    header->setSortIndicatorShown(true);
    header->setSortIndicator(Column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    SortRows();
}

void TMainForm::ApplyColumnWidths()
{
    QHeaderView *header = ListView->horizontalHeader();
    std::stringstream stored(SettingObj->ColumnWidths);
    int column = 0;
    for (std::string width; std::getline(stored, width, ',') && column + 1 < header->count(); ++column) {
        const int w = std::atoi(width.c_str());
        if (w > 0)
            header->resizeSection(column, w);
    }
}

void TMainForm::KeepColumnWidths()
{
    const QHeaderView *header = ListView->horizontalHeader();
    std::string widths;
    for (int column = 0; column + 1 < header->count(); ++column)
        widths += (column ? "," : "") + std::to_string(header->sectionSize(column));
    SettingObj->ColumnWidths = widths;
}

void TMainForm::RandomizedExecute()
{
    const int count = AudioList->Count();
    if (count == 0)
        return;
    std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));

    // The list stays as it is until both passes are done, so Cancel in either leaves it
    // whole. First pass: draw a remaining entry at a time, each equally likely, and read
    // its file again in that order.
    auto drawn = std::make_unique<TMPEGAudioList>();
    bool finished = false;
    RunLong(
        [&] {
            std::vector<std::string> names;
            names.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                names.push_back(AudioList->GetItem(i)->GetFileName());
            DrawInRandomOrder(std::move(names), random, [&](const std::string &Name) {
                drawn->AddFile(Name);
                PumpMessages();
            });
            finished = true;
        },
        drawn.get(), count);
    if (!finished)
        return;

    // Second pass: the new list reads every file once more.
    auto fresh = std::make_unique<TMPEGAudioList>();
    fresh->SortMode = AudioList->SortMode;
    fresh->Descending = AudioList->Descending;
    fresh->SortFormat = AudioList->SortFormat;
    finished = false;
    RunLong(
        [&] {
            for (int i = 0; i < drawn->Count(); ++i) {
                fresh->AddFile(drawn->GetItem(i)->GetFileName());
                PumpMessages();
            }
            finished = true;
        },
        fresh.get(), count);
    if (!finished)
        return;
    drawn.reset();
    if (count > 1)
        RememberList(tr("Shuffle the List"));
    ForgetSelection();
    if (count > 1)
        ListChanged();
    // The old list goes only after the view has let go of it.
    std::swap(AudioList, fresh);
    m_Model->SetList(AudioList.get());
    AggiornaStatusBar();
}

void TMainForm::SettingsExecute()
{
    TSetForm form(*m_Dialogs, this);
    form.ShowValues(SettingObj->WAmPath(), SettingObj->Player(), SettingObj->PlayerProgram());
    form.CBTags->setCurrentIndex(static_cast<int>(SettingObj->Tags()));
    form.CBWriteTags->setCurrentIndex(static_cast<int>(SettingObj->WriteTags()));
    form.CBCodePage->setCurrentText(QString::fromStdString(SettingObj->Id3v1CodePage()));
    form.CBOrder->setCurrentIndex(static_cast<int>(SettingObj->TextOrder()));
    if (form.exec() != QDialog::Accepted)
        return;
    // The next sort, page and printout take the order; the list stays as it is.
    SettingObj->SetTextOrder(static_cast<TTextOrder>(form.CBOrder->currentIndex()));
    // The form refused a folder that does not exist; an empty one means the PATH.
    SettingObj->SetWAmPath(form.FolderName());
    SettingObj->SetPlayer(form.PlayerName());
    SettingObj->SetPlayerProgram(form.ProgramName());
    ForgetPlayer();
    SettingObj->SetWriteTags(static_cast<TTagWrite>(std::max(0, form.CBWriteTags->currentIndex())));
    const std::string page = form.CBCodePage->currentText().trimmed().toStdString();
    if (page != SettingObj->Id3v1CodePage()) {
        if (SettingObj->SetId3v1CodePage(page)) {
            // The ID3v1 texts read before are of the old page.
            for (int i = 0; i < AudioList->Count(); ++i)
                AudioList->GetItem(i)->ReadInfo();
            m_Model->RowsChanged(0, AudioList->Count() - 1);
            ScheduleStatusBar();
        } else {
            m_Dialogs->Warning(FormatUtf8(tr("Unknown single-byte code page: %1"), {page}));
        }
    }
    const auto tags = static_cast<TTagChoice>(form.CBTags->currentIndex());
    if (tags != SettingObj->Tags()) {
        // Every entry keeps both tags' texts: the choice changes without reading a file,
        // except where they were never read.
        SettingObj->SetTags(tags);
        for (int i = 0; i < AudioList->Count(); ++i) {
            TMPEGAudio &item = *AudioList->GetItem(i);
            if (item.Id3v2TextsRead())
                item.ChooseTags(tags);
            else
                item.ReadInfo();  // read under "ID3v1 only", which left the texts unread
        }
        m_Model->RowsChanged(0, AudioList->Count() - 1);
        ScheduleStatusBar();
    }
}
