#pragma once

#include <string>
#include <vector>

#include <QGroupBox>

#include "model/id3/Id3v2Edit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDialogs;
class TEditTAG;
class TMPEGAudio;

// The multiple-file editor's ID3v2 fields beside its ID3v1 ones: album artist, disc
// ("n/m"), composer and one cover for every file (or its removal), and the preview of how
// many of the selected files each field changes. A field left empty keeps each file's own
// value unless "All fields" is chosen; the cover only changes when chosen.
class TMultiFrameFields : public QGroupBox {
    Q_OBJECT

public:
    // Entries are the selected files as the list read them; they must outlive the group.
    TMultiFrameFields(TEditTAG &Editor, TDialogs &Dialogs, std::vector<const TMPEGAudio *> Entries);

    QLineEdit *EditAlbumArtist, *EditDisc, *EditComposer;
    // Item 0 keeps each file's cover, 1 sets the image chosen, 2 removes the front cover.
    QComboBox *CBCover;
    QPushButton *BCoverChoose;
    QLabel *LbCoverFile;
    // One line per field that changes files: "Album artist: 20 of 20 files".
    QLabel *LbPreview;

    // Asks for the cover image and checks it; a refused one is named in a warning.
    void BCoverChooseClick();
    // Takes Path as the cover for all files after its check; true when taken.
    bool SetCoverFile(const std::string &Path);
    // What every file's ID3v2 tag gets beyond the ID3v1 fields: a genre that is no ID3v1
    // name, the three texts and the cover.
    TId3v2Change Change(bool AllFields) const;
    // The preview's figures: for each field that changes a file, its name and how many.
    std::vector<std::pair<QString, int>> ChangedCounts() const;
    void UpdatePreview();

private:
    TEditTAG &m_Editor;
    TDialogs &m_Dialogs;
    std::vector<const TMPEGAudio *> m_Entries;
    std::string m_CoverData, m_CoverMime;
};
