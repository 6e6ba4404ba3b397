/*
 * Builds the dialog for one of three batch tools, plans the tool's changes to the given entries
 * and shows the plan in a table. The tool decides which input controls are made; the others stay
 * null. An edit starts m_Delay, whose timeout calls UpdatePreview; this reads the controls,
 * remakes m_Rename or m_Tags and resets TPreviewModel, which holds references to those same two
 * members. Accepting only closes the dialog: the plan is then there to be read through RenamePlan
 * or TagPlan.
 */
#include "ui/BatchDialog.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "model/MPEGAudio.h"
#include "platform/FileSystem.h"
#include "platform/TextArgs.h"
#include "platform/Translation.h"

namespace {

QString Text(const std::string &Value)
{
    return QString::fromStdString(Value);
}

// A null Problem means the row has none and gives an empty text. The translation is looked up
// before Arg is put in, because the fixed text alone is the key.
QString ProblemText(const char *Problem, const std::string &Arg)
{
    if (!Problem)
        return {};
    return Text(FormatArgs(QCoreApplication::translate("Batch", Problem).toStdString(), {Arg}));
}

// A rename row's problem: in the table short enough for its column (a full name as its
// file name, the other row by its number), in the tool tip whole.
QString RenameProblemText(const TRenameRow &Row, bool Whole)
{
    if (!Row.Problem)
        return {};
    // With "/music/a/song.mp3" the table says "song.mp3" and the tool tip the whole path. An
    // argument that does not start with "/" is no full name and stays as it is.
    const std::string arg = !Whole && !Row.ProblemArg.empty() && Row.ProblemArg[0] == '/'
                                ? ExtractFileName(Row.ProblemArg)
                                : Row.ProblemArg;
    // A negative ProblemRow means that no other row is involved.
    if (Row.ProblemRow < 0)
        return ProblemText(Row.Problem, arg);
    // Rows count from 0 in the plan and from 1 for the user, so ProblemRow 4 reads "row 5". The
    // name is put in last, so a "%1" inside it is not taken for a place to fill.
    return QCoreApplication::translate("TBatchForm", "The same new name as row %1 (%2)")
        .arg(Row.ProblemRow + 1)
        .arg(Text(arg));
}

// A name below Folder without the folder, for the table; other names whole.
QString Below(const std::string &Path, const std::string &Folder)
{
    // With the folder "/m/a/", "/m/a/X/b.mp3" becomes "X/b.mp3". The comparison is by characters
    // alone, so Folder must end with its separator: "/m/a" would match "/m/ab.mp3" as well. A path
    // equal to the folder stays whole instead of becoming empty.
    if (Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0)
        return Text(Path.substr(Folder.size()));
    return Text(Path);
}

}  // namespace

// The preview as a table model: it reads the plan's rows when the view asks, so a
// hundred thousand rows cost no widgets.
class TPreviewModel : public QAbstractTableModel {
public:
    // The plans are held by reference, not copied: the form must assign new plans to the same
    // objects and call Reset afterwards.
    TPreviewModel(TBatchForm::TTool Tool, const TRenamePlan &Rename, const TTagPlan &Tags, QObject *Parent)
        : QAbstractTableModel(Parent), m_Tool(Tool), m_Rename(Rename), m_Tags(Tags)
    {
    }
    // Has to follow every change of the plans. Until then the view goes by the old row count and
    // could ask data() for a row the new plan no longer has.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &Parent = {}) const override
    {
        // In a table no cell has children, so a valid parent has no rows.
        if (Parent.isValid())
            return 0;
        // Only the plan of the form's own tool is ever filled.
        return static_cast<int>(m_Tool == TBatchForm::RenameFiles ? m_Rename.Rows.size() : m_Tags.Rows.size());
    }
    int columnCount(const QModelIndex &Parent = {}) const override
    {
        if (Parent.isValid())
            return 0;
        // Has to agree with the lengths of the heading arrays in headerData, which are indexed
        // without a check. data() also takes the last column of the tag tools for the problem.
        return m_Tool == TBatchForm::RenameFiles ? 3 : m_Tool == TBatchForm::TagsFromNames ? 7 : 3;
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return {};
        // The macro only marks the texts for lupdate; the translation happens at each call, at the
        // end of the function.
        static const char *const RenameHeads[] = {QT_TRANSLATE_NOOP("TBatchForm", "File"),
                                                  QT_TRANSLATE_NOOP("TBatchForm", "New name"),
                                                  QT_TRANSLATE_NOOP("TBatchForm", "Problem")};
        static const char *const TagHeads[] = {
            QT_TRANSLATE_NOOP("TBatchForm", "File"),   QT_TRANSLATE_NOOP("TBatchForm", "Title"),
            QT_TRANSLATE_NOOP("TBatchForm", "Artist"), QT_TRANSLATE_NOOP("TBatchForm", "Album"),
            QT_TRANSLATE_NOOP("TBatchForm", "Year"),   QT_TRANSLATE_NOOP("TBatchForm", "Track"),
            QT_TRANSLATE_NOOP("TBatchForm", "Problem")};
        static const char *const NumberHeads[] = {QT_TRANSLATE_NOOP("TBatchForm", "File"),
                                                  QT_TRANSLATE_NOOP("TBatchForm", "Track"),
                                                  QT_TRANSLATE_NOOP("TBatchForm", "Problem")};
        const char *const *heads = m_Tool == TBatchForm::RenameFiles     ? RenameHeads
                                   : m_Tool == TBatchForm::TagsFromNames ? TagHeads
                                                                         : NumberHeads;
        // This class has no Q_OBJECT and so no translation context of its own; the context is
        // named here and must match the one in the marks above.
        return QCoreApplication::translate("TBatchForm", heads[Section]);
    }
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::ToolTipRole))
            return {};
        const auto row = static_cast<std::size_t>(Index.row());
        const int column = Index.column();
        if (m_Tool == TBatchForm::RenameFiles) {
            const TRenameRow &r = m_Rename.Rows[row];
            // The folder the file is in now; a new name below it is shown without it, so a
            // subfolder the template makes stands out.
            const std::string folder = ExtractFilePath(r.OldPath);
            switch (column) {
            case 0: return Role == Qt::ToolTipRole ? Text(r.OldPath) : Text(ExtractFileName(r.OldPath));
            case 1:
                // The tool tip says this too, since the old name is already in column 0.
                if (r.Unchanged())
                    return QCoreApplication::translate("TBatchForm", "(unchanged)");
                return Role == Qt::ToolTipRole ? Text(r.NewPath) : Below(r.NewPath, folder);
            default: return RenameProblemText(r, Role == Qt::ToolTipRole);
            }
        }
        const TTagRow &r = m_Tags.Rows[row];
        if (column == 0)
            return Role == Qt::ToolTipRole ? Text(r.Path) : Text(ExtractFileName(r.Path));
        // The last column is 6 for the tags from names and 2 for the track numbers.
        if (column + 1 == columnCount())
            return ProblemText(r.Problem, r.ProblemArg);
        // A row with a problem shows no values, only the file and the reason.
        if (r.Problem)
            return {};
        // Only column 1 gets here for this tool. Track 3 with a total of 12 shows "3/12"; with no
        // total, or a total of 0, it shows "3".
        if (m_Tool == TBatchForm::NumberTracks)
            return r.V2.TrackTotal && *r.V2.TrackTotal
                       ? QStringLiteral("%1/%2").arg(r.Fields.Track).arg(*r.V2.TrackTotal)
                       : QString::number(r.Fields.Track);
        switch (column) {
        case 1: return Text(r.Fields.Title);
        case 2: return Text(r.Fields.Artist);
        case 3: return Text(r.Fields.Album);
        case 4: return Text(r.Fields.Year);
        // Track 0 stands for no track and leaves the cell empty.
        default: return r.Fields.Track ? QString::number(r.Fields.Track) : QString();
        }
    }

private:
    TBatchForm::TTool m_Tool;
    const TRenamePlan &m_Rename;
    const TTagPlan &m_Tags;
};

// The form does not own the entries. Every preview hands the same pointers to the planning
// functions, so they must stay valid as long as the form is used.
TBatchForm::TBatchForm(TTool Tool, std::vector<const TMPEGAudio *> Entries, QWidget *Parent)
    : QDialog(Parent), m_Tool(Tool), m_Entries(std::move(Entries))
{
    setObjectName(QStringLiteral("BatchForm"));
    setWindowTitle(Tool == RenameFiles     ? tr("Rename Files")
                   : Tool == TagsFromNames ? tr("Tags from File Names")
                                           : tr("Number Tracks"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    if (Tool == NumberTracks) {
        seStart = new QSpinBox(this);
        seStart->setObjectName(QStringLiteral("seStart"));
        // Limits the first number only. Starting at 250, ten files would reach 259, which is why
        // the summary has a text for files that get no number.
        seStart->setRange(1, 255);
        form->addRow(tr("First number:"), seStart);
        cbPerFolder = new QCheckBox(tr("Start again in each folder"), this);
        cbPerFolder->setObjectName(QStringLiteral("cbPerFolder"));
        form->addRow(cbPerFolder);
        cbTotal = new QComboBox(this);
        cbTotal->setObjectName(QStringLiteral("cbTotal"));
        // The index of the chosen item is cast to TTrackTotal in UpdatePreview, so the items must
        // keep the order of that enum.
        cbTotal->addItems({tr("Keep the total the tag holds"), tr("The number of files numbered"), tr("No total")});
        cbTotal->setToolTip(tr("An ID3v2 track can say how many tracks there are, as \"3/12\""));
        form->addRow(tr("Total of tracks (ID3v2):"), cbTotal);
        // m_Delay is made only at the end of the constructor. The controls therefore get their
        // first values before their signals are connected; a change after the connection would use
        // a null timer.
        connect(cbTotal, &QComboBox::currentIndexChanged, this, [this] { m_Delay->start(); });
        connect(seStart, &QSpinBox::valueChanged, this, [this] { m_Delay->start(); });
        connect(cbPerFolder, &QCheckBox::toggled, this, [this] { m_Delay->start(); });
    } else {
        ebTemplate = new QLineEdit(this);
        ebTemplate->setObjectName(QStringLiteral("ebTemplate"));
        ebTemplate->setText(Tool == RenameFiles ? QStringLiteral("%A,T% - %T,T%") : QStringLiteral("%A% - %T%"));
        form->addRow(Tool == RenameFiles ? tr("Template:") : tr("Pattern:"), ebTemplate);
        connect(ebTemplate, &QLineEdit::textChanged, this, [this] { m_Delay->start(); });
        if (Tool == TagsFromNames)
            form->addRow(new QLabel(
                tr("%T% title, %A% artist, %ALB% album, %Y% year, %CMNT% comment, %N% track, %*% any text"), this));
    }
    // For the other tools ebReplace stays null, which SetRenameOptions and RenameOptions use as
    // their test.
    if (Tool == RenameFiles) {
        form->addRow(new QLabel(
            tr("\"/\" makes a folder; the extension stays. %A,T% is the artist without the padding of %A%."), this));
        ebReplace = new QLineEdit(QStringLiteral("_"), this);
        ebReplace->setObjectName(QStringLiteral("ebReplace"));
        // Holds for setText as well: a longer replacement given to SetRenameOptions is cut to four
        // characters.
        ebReplace->setMaxLength(4);
        form->addRow(tr("Put in place of \"/\":"), ebReplace);
        cbWindowsSafe = new QCheckBox(tr("Replace the characters Windows refuses as well (<>:\"\\|?*)"), this);
        cbWindowsSafe->setObjectName(QStringLiteral("cbWindowsSafe"));
        form->addRow(cbWindowsSafe);
        connect(ebReplace, &QLineEdit::textChanged, this, [this] { m_Delay->start(); });
        connect(cbWindowsSafe, &QCheckBox::toggled, this, [this] { m_Delay->start(); });
    }

    PreviewTable = new QTableView(this);
    PreviewTable->setObjectName(QStringLiteral("PreviewTable"));
    // The model gets references to the form's plans, which are still empty here; the UpdatePreview
    // at the end fills them.
    m_Model = new TPreviewModel(Tool, m_Rename, m_Tags, this);
    PreviewTable->setModel(m_Model);
    PreviewTable->verticalHeader()->hide();
    PreviewTable->horizontalHeader()->setStretchLastSection(true);
    PreviewTable->setSelectionMode(QAbstractItemView::NoSelection);
    PreviewTable->setWordWrap(false);
    // Fixed widths: fitting them to the contents would read every row.
    PreviewTable->setColumnWidth(0, 240);
    PreviewTable->setColumnWidth(1, Tool == RenameFiles ? 240 : 160);
    layout->addWidget(PreviewTable, 1);
    lbSummary = new QLabel(this);
    lbSummary->setObjectName(QStringLiteral("lbSummary"));
    lbSummary->setWordWrap(true);
    layout->addWidget(lbSummary);

    auto *buttons = new QDialogButtonBox(this);
    BOK = buttons->addButton(Tool == RenameFiles     ? tr("Rename")
                             : Tool == TagsFromNames ? tr("Write Tags")
                                                     : tr("Number"),
                             QDialogButtonBox::AcceptRole);
    BOK->setObjectName(QStringLiteral("BOK"));
    BCancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // start() on a running timer begins the wait anew, so quick edits share one plan: keys at 0,
    // 100 and 200 ms lead to a single preview at 350 ms.
    m_Delay = new QTimer(this);
    m_Delay->setSingleShot(true);
    m_Delay->setInterval(150);
    connect(m_Delay, &QTimer::timeout, this, &TBatchForm::UpdatePreview);
    resize(760, 480);
    // Called directly so that the dialog opens with a preview. It must come last, as it uses the
    // timer, the model, the summary label and the button.
    UpdatePreview();
}

TBatchForm::~TBatchForm() = default;

void TBatchForm::SetRenameOptions(const TRenameOptions &Options)
{
    // The other tools have no such controls, and the call does nothing.
    if (!ebReplace)
        return;
    ebReplace->setText(Text(Options.Replacement));
    cbWindowsSafe->setChecked(Options.WindowsSafe);
    // The two setters may have started the timer; UpdatePreview stops it, so the plan is made once
    // and is current on return.
    UpdatePreview();
}

TRenameOptions TBatchForm::RenameOptions() const
{
    // For the other tools the caller gets the defaults of TRenameOptions.
    TRenameOptions options;
    if (ebReplace) {
        options.Replacement = ebReplace->text().toStdString();
        options.WindowsSafe = cbWindowsSafe->isChecked();
    }
    return options;
}

// Each case reads only the controls its tool has. A first number of 5 with the tick set gives
// "number from 5 per folder". The text is not translated.
std::string TBatchForm::OperationTitle() const
{
    switch (m_Tool) {
    case RenameFiles: return "rename " + ebTemplate->text().toStdString();
    case TagsFromNames: return "tags-from-names " + ebTemplate->text().toStdString();
    default: return "number from " + std::to_string(seStart->value()) + (cbPerFolder->isChecked() ? " per folder" : "");
    }
}

void TBatchForm::UpdatePreview()
{
    // This call takes in every edit so far, so a waiting timer would only make the same plan
    // again.
    m_Delay->stop();
    QString summary;
    bool canRun = false;
    // Both plans are emptied before planning. If planning throws, the table is then empty and does
    // not keep rows that no longer fit the controls.
    m_Rename = {};
    m_Tags = {};
    try {
        switch (m_Tool) {
        case RenameFiles:
            m_Rename = PlanRenames(m_Entries, ebTemplate->text().toStdString(), RenameOptions());
            // All or nothing: with one conflict among ten files the button stays off, and so it
            // does when no file would move.
            canRun = m_Rename.Conflicts == 0 && m_Rename.Moves > 0;
            summary =
                m_Rename.Conflicts
                    ? tr("%1 of %2 files cannot be renamed as shown; nothing is renamed until every problem is gone.")
                          .arg(m_Rename.Conflicts)
                          .arg(m_Rename.Rows.size())
                    : tr("%1 of %2 files get a new name.").arg(m_Rename.Moves).arg(m_Rename.Rows.size());
            summary += QLatin1Char(' ') + tr("Playlists saved with the old names are not changed.");
            break;
        case TagsFromNames:
            m_Tags = PlanTagsFromNames(m_Entries, TNamePattern(ebTemplate->text().toStdString()));
            // Unlike the other two tools, this one runs with problems left: of ten names with
            // three problems, seven are written. With all ten failing, or with no rows at all, the
            // button stays off.
            canRun = m_Tags.Problems < m_Tags.Rows.size();
            summary = tr("%1 of %2 names match; the tags of the others stay as they are.")
                          .arg(m_Tags.Rows.size() - m_Tags.Problems)
                          .arg(m_Tags.Rows.size());
            break;
        case NumberTracks:
            // currentIndex is -1 when nothing is chosen; max turns that into the first item.
            m_Tags = PlanTrackNumbers(m_Entries, seStart->value(), cbPerFolder->isChecked(),
                                      static_cast<TTrackTotal>(std::max(0, cbTotal->currentIndex())));
            // Numbering needs every row free of problems, and at least one row.
            canRun = m_Tags.Problems == 0 && !m_Tags.Rows.empty();
            summary = m_Tags.Problems ? tr("%1 files get no number: the tag holds 1 to 255.").arg(m_Tags.Problems)
                                      : tr("%1 files get their track number.").arg(m_Tags.Rows.size());
            break;
        }
        // Inside the try block, so an error message is shown without this sentence.
        summary += QLatin1Char(' ') + tr("Edit → Undo brings the old state back.");
    } catch (const std::exception &e) {
        // An exception from the pattern or the planning becomes the summary; canRun is still false
        // then, which turns the button off.
        summary = Text(ShownErrorText(e));
    }
    // Runs after a failure too, since the plans were emptied in that case as well.
    m_Model->Reset();
    lbSummary->setText(summary);
    BOK->setEnabled(canRun);
}
