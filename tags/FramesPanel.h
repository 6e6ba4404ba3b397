#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "model/id3/Id3v2Edit.h"
#include "model/id3/Id3v2Frames.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TDialogs;

// Every frame of a file's ID3v2 tag, one row each: the name people know it by, its ID
// (with a TXXX's description, a comment's language), and its value, editable where it is
// a text, a URL, a comment or lyrics. Add Frame offers the common frames and TXXX with a
// description; Remove takes the selected frame out. Nothing is written here: Edits() says
// what Apply changes.
class TFramesPanel : public QWidget {
    Q_OBJECT

public:
    TFramesPanel(TDialogs &Dialogs, QWidget *Parent);

    // The frames of the file being edited; forgets the edits.
    void SetFrames(const TId3v2Frames &Frames);
    // The changes of the rows against the frames set: frames removed, values changed,
    // frames added (an added frame left empty is no change).
    std::vector<TFrameEdit> Edits() const;

    void BAddFrameClick();
    void BRemoveFrameClick();

    // The columns: name, ID, value.
    QTableWidget *twFrames;
    // The frames Add Frame offers; the last item is "User text (TXXX)…", which asks for
    // its description.
    QComboBox *cbAddFrame;
    QPushButton *BAddFrame, *BRemoveFrame;
    // The selected frame's value in full, lines and all (lyrics, a long comment), edited
    // here or in its row alike.
    QPlainTextEdit *teFrameValue;

    // The row of the frame Id (with Description), -1 when none.
    int RowOf(const std::string &Id, const std::string &Description = {}) const;

signals:
    void Changed();

private:
    struct TRow {
        TId3v2Frame Frame;  // as read; for an added row, its identity only
        bool Added = false;
    };
    void AddRow(const TId3v2Frame &Frame, bool Added);
    static bool Editable(const TId3v2Frame &Frame);
    static QString ValueText(const TId3v2Frame &Frame);

    TDialogs &m_Dialogs;
    // One per row of twFrames, in row order.
    std::vector<TRow> m_Rows;
    // The frames of the file whose rows were removed.
    std::vector<TId3v2Frame> m_Removed;
    bool m_Filling = false;
};

// The name a frame is shown under: its people's name translated ("Album artist",
// "ReplayGain track gain"), else, for a frame with a description, the description.
QString FrameDisplayName(const TId3v2Frame &Frame);
