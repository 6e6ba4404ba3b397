#pragma once

#include <vector>

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDialogs;
class TMPEGAudio;
class TMultiFrameFields;
class TTagObj;
struct TTagFieldsOffered;

// The multiple-file tag editor: one set of field values for the tags of many files,
// written through a TTagObj either over every field or over the fields filled in.
class TEditTAG : public QDialog {
    Q_OBJECT

public:
    explicit TEditTAG(QWidget *Parent = nullptr);

    QLineEdit *EditTitle, *EditArtist, *EditAlbum, *EditYear, *EditComment;
    QComboBox *CBGenre;
    QLabel *LbTitle, *LbArtist, *LbAlbum, *LbYear, *LbGenre, *LbComment;
    // "Apply to...": item 0 "All fields", item 1 "Not empties".
    QGroupBox *RGChangeAll;
    QRadioButton *rbAllFields, *rbNotEmpties;
    QLabel *LbPath, *LbFileName;
    QLineEdit *EditPath, *EditFileName;
    // Names the characters of the edits that the tag cannot hold; empty when there are none.
    QLabel *lbCharNote;
    QPushButton *BOK, *BCancel;
    // "Fill ID3v1 from ID3v2": closes the dialog asking for that in place of the fields.
    QPushButton *BFillV1;
    bool FillV1Requested() const { return m_FillV1; }

    // The ID3v2 fields and the cover below the ID3v1 ones, for Entries (the selected files),
    // and the genre as free text too; not added under "ID3v1 only" (MultiFileFrames.cpp).
    void AddFrameFields(TDialogs &Dialogs, std::vector<const TMPEGAudio *> Entries);
    TMultiFrameFields *FrameFields = nullptr;

    // Remembers Tag and shows its fields.
    void LoadFromTag(TTagObj &Tag);
    // Stores the fields into the remembered tag object.
    void BOKClick();
    bool ApplyToAll() const;
    // The fields the dialog lets the user edit: "All fields" writes only these.
    TTagFieldsOffered Offered() const;
    // The index of the item "Apply to..." stands on.
    int ItemIndex() const;
    void SetItemIndex(int Index);

protected:
    void showEvent(QShowEvent *Event) override;

private:
    TTagObj *m_Tag = nullptr;
    QButtonGroup *m_ChangeAll;
    bool m_Shown = false;
    bool m_FillV1 = false;
};
