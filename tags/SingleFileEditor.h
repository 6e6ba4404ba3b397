#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TCoverPanel;
class TFramesPanel;
struct TFrameEdit;
class TListBrowser;
class TMPEGAudio;

// The single-file tag editor: one file's ID3v1 tag in edits (and its ID3v2 tag beside
// them unless the list shows ID3v1 only), its technical data, and a template expanded
// over it. It works on an audio object of its own; after a write the
// list reads the file's entries again. Prior and Next walk List's rows.
class TSinTagEd : public QDialog {
    Q_OBJECT

public:
    // List must outlive the editor.
    TSinTagEd(TListBrowser &List, QWidget *Parent);
    ~TSinTagEd() override;

    std::unique_ptr<TMPEGAudio> TagAudio;

    QLineEdit *ebFileName;
    QLineEdit *ebArtist, *ebTitle, *ebAlbum, *ebYear, *ebTrack, *ebComment;
    QComboBox *cbGenre;
    QLabel *lbArtist, *lbTitle, *lbAlbum, *lbYear, *lbGenre, *lbTrack, *lbComment;
    QLabel *lbMacro, *lbMacroResult;
    // Names the characters of the edits that the tag cannot hold; empty when there are none.
    QLabel *lbCharNote;
    QGroupBox *gbEditable, *gbInternal;
    QPlainTextEdit *Memo1;
    QPushButton *AddOtInf;
    QLineEdit *ebMacro, *ebMacroResult;
    QPushButton *Ok, *BtnClose, *BtnReload, *BtnRemove, *Prior, *Next;
    // The file's ID3v2 tag beside the ID3v1 fields, row for row; hidden under "ID3v1 only".
    QGroupBox *gbId3v2;
    QLineEdit *ebArtist2, *ebTitle2, *ebAlbum2, *ebYear2, *ebTrack2, *ebComment2;
    QComboBox *cbGenre2;
    QPushButton *BCopyToV1, *BCopyFromV1;
    // Beside the fields, unless the list shows ID3v1 only (then all three are null): every
    // frame of the ID3v2 tag and its cover, each on a tab of its own.
    QTabWidget *tabTags = nullptr;
    TFramesPanel *FramesPanel = nullptr;
    TCoverPanel *CoverPanel = nullptr;

    // The file being edited, as the file system names it; ebFileName shows it.
    void SetFileName(const std::string &Name);
    const std::string &FileName() const { return m_FileName; }

    // True while a handler runs, the analysis of a Reload included: controls that act
    // on TagAudio are ignored meanwhile.
    bool Busy() const { return m_Busy; }

    void FormCreate();
    void FormShow();
    void btnReloadClick();
    void OkClick();
    void btnCloseClick();
    void btnRemoveClick();
    void PriorClick();
    void NextClick();
    void ebMacroExit();
    void AddOtInfClick();
    void BCopyToV1Click();
    void BCopyFromV1Click();

    // True when the editor shows the ID3v2 fields: the tags choice is not "ID3v1 only".
    bool ShowsId3v2() const { return m_ShowsId3v2; }

    // Reads the file again and shows it: the memo's ten lines, the fields, the enabling.
    void Reload();

    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateControls();
    void Connect(QPushButton *Button, void (TSinTagEd::*Handler)());
    // Runs a handler unless another one is running; an error ends it and is shown in the
    // application's error box. A close asked for meanwhile is carried out afterwards.
    void Guarded(const std::function<void()> &Handler);
    // Moves the list's selection from row From to row To and loads To's file.
    void StepTo(int From, int To);
    void FillMemo();
    void FillFields();
    void EnableEditing(bool On);
    void CreateId3v2Controls();
    void FillId3v2Fields();
    // The frames and pictures of the file into the panels.
    void FillPanels();
    // What the panels change: their frames' edits, then the cover's.
    std::vector<TFrameEdit> PanelEdits() const;
    // Takes the cut marks of Copy to ID3v1 off every field.
    void ClearCutMarks();
    // The ID3v2 fields as the texts of the file's tag; only for a file that has one.
    struct TId3v2Texts Id3v2Fields() const;

    bool m_ShowsId3v2 = false;

    TListBrowser &m_List;
    std::string m_FileName;
    bool m_Busy = false;
    bool m_CloseRequested = false;
    bool m_Shown = false;
};

// Opens the single-file editor on FileName, owned by Parent, and shows it modally; it is
// destroyed when it closes.
void ShowSingleFileEditor(TListBrowser &List, QWidget *Parent, const std::string &FileName);
