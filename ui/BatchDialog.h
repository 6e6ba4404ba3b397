#pragma once

#include <vector>

#include <QDialog>

#include "model/batch/BatchRename.h"
#include "model/batch/BatchTags.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class TMPEGAudio;
class TPreviewModel;

// The dialog of the three batch tools: what to do (a template, a pattern, a first
// number), and a preview table of every selected row before anything is written.
class TBatchForm : public QDialog {
    Q_OBJECT

public:
    enum TTool { RenameFiles, TagsFromNames, NumberTracks };
    TBatchForm(TTool Tool, std::vector<const TMPEGAudio *> Entries, QWidget *Parent = nullptr);
    ~TBatchForm() override;

    QLineEdit *ebTemplate = nullptr;  // the template or the pattern
    QLineEdit *ebReplace = nullptr;   // rename: what stands for a character no name holds
    QCheckBox *cbWindowsSafe = nullptr;
    QSpinBox *seStart = nullptr;  // number: the first track
    QCheckBox *cbPerFolder = nullptr;
    QComboBox *cbTotal = nullptr;  // number: the ID3v2 total, in the order of TTrackTotal
    QTableView *PreviewTable = nullptr;
    QLabel *lbSummary = nullptr;
    QPushButton *BOK = nullptr;
    QPushButton *BCancel = nullptr;

    // Renames: the replacement and the Windows-safe tick, which the window remembers.
    void SetRenameOptions(const TRenameOptions &Options);
    TRenameOptions RenameOptions() const;

    // The plan the preview shows now; made again at once.
    void UpdatePreview();
    const TRenamePlan &RenamePlan() const { return m_Rename; }
    const TTagPlan &TagPlan() const { return m_Tags; }
    // What the journal calls the operation.
    std::string OperationTitle() const;

private:
    TTool m_Tool;
    std::vector<const TMPEGAudio *> m_Entries;
    TRenamePlan m_Rename;
    TTagPlan m_Tags;
    TPreviewModel *m_Model = nullptr;
    QTimer *m_Delay = nullptr;
};
