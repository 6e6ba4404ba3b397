/*
 * Searches the browsed list by file name, one step for each press of Next, wrapping round at
 * either end. NextClick reads the text and the options, takes the first selected row as the
 * starting point, lets SearchRows walk the rows with FindMatches as the test, then selects and
 * shows the hit. The selection is the only memory between two steps: the row one step selects is
 * where the following one starts.
 */
#include "ui/FindDialog.h"

#include <algorithm>
#include <exception>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QItemSelectionModel>

#include "model/MPEGAudio.h"
#include "platform/Dialogs.h"
#include "platform/Translation.h"
#include "tags/ListBrowser.h"

namespace {

enum { dirUp, dirDown };

}  // namespace

bool FindMatches(std::string_view RowText, std::string_view Text, bool CaseSensitive)
{
    // find() reports an empty string at position 0, so without this test an empty text would match
    // each row.
    if (Text.empty())
        return false;
    if (CaseSensitive)
        return RowText.find(Text) != std::string_view::npos;
    // Both sides are folded into temporary copies, so "abc" finds "xABCx" while the list's own
    // text stays as it is.
    return UpperCaseAZ(RowText).find(UpperCaseAZ(Text)) != std::string::npos;
}

int SearchRows(int Count, int First, bool Down, const std::function<bool(int)> &Matches)
{
    if (Count <= 0)
        return -1;
    // A starting row beyond the end counts as no starting row; NextClick draws the same line when
    // it works out which row was left out.
    if (First >= Count)
        First = -1;
    const int last = Count - 1;
    // With 5 rows and First 2, down tests 3, 4, 0, 1 and up tests 1, 0, 4, 3. With no First, down
    // tests 0 to 3 and up tests 4 to 1, leaving out row 4 or row 0.
    int start, stop;
    if (Down) {
        start = First < 0 ? 0 : (First == last ? 0 : First + 1);
        stop = First < 0 ? last : First;
    } else {
        start = First < 0 ? last : (First == 0 ? last : First - 1);
        stop = First < 0 ? 0 : First;
    }
    // The loop ends on reaching stop without testing it, so at most Count - 1 rows are asked. With
    // a single row start equals stop and none is asked.
    for (int i = start; i != stop;) {
        if (Matches(i))
            return i;
        if (Down)
            i = i == last ? 0 : i + 1;
        else
            i = i == 0 ? last : i - 1;
    }
    return -1;
}

TFindForm::TFindForm(TListBrowser &List, QWidget *Parent)
    : QWidget(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint), m_List(List)
{
    setObjectName(QStringLiteral("FindForm"));
    setWindowTitle(tr("FindForm"));
    setAttribute(Qt::WA_DeleteOnClose);

    // In the dialog's own type: a bold, larger label stood out from everything else.
    Label1 = new QLabel(tr("Find:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // What is searched: the rows' file names with their folders, not the tags.
    Edit1->setPlaceholderText(tr("Part of a file name or folder"));
    Edit1->setMinimumWidth(240);
    Label1->setBuddy(Edit1);

    Next = new QPushButton(tr("Next"), this);
    Next->setObjectName(QStringLiteral("Next"));
    Cancel = new QPushButton(tr("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    Direction = new QGroupBox(tr("Direction"), this);
    Direction->setObjectName(QStringLiteral("Direction"));
    m_Direction = new QButtonGroup(this);
    auto *directions = new QHBoxLayout(Direction);
    // The button ids follow the order of the captions and must agree with dirUp and dirDown, which
    // NextClick compares them with.
    int id = dirUp;
    for (const char *caption : {QT_TR_NOOP("Up"), QT_TR_NOOP("Down")}) {
        auto *b = new QRadioButton(tr(caption), Direction);
        // The object name stays the untranslated caption; only the visible text goes through tr().
        b->setObjectName(QString::fromLatin1(caption));
        m_Direction->addButton(b, id++);
        directions->addWidget(b);
    }
    CaseSen = new QCheckBox(tr("Case Sensitive"), this);
    CaseSen->setObjectName(QStringLiteral("CaseSen"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Edit1, 0, 1);
    layout->addWidget(Next, 0, 2);
    layout->addWidget(Direction, 1, 0, 1, 2);
    layout->addWidget(Cancel, 1, 2, Qt::AlignTop);
    layout->addWidget(CaseSen, 2, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    // Default buttons are a feature of QDialog, and this form is a plain QWidget, so Enter in the
    // edit field is connected to the search by hand.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { NextClick(); });
}

int TFindForm::DirectionItemIndex() const
{
    return m_Direction->checkedId();
}

void TFindForm::SetDirectionItemIndex(int Index)
{
    // An index without a button leaves the present choice alone.
    if (QAbstractButton *b = m_Direction->button(Index))
        b->setChecked(true);
}

void TFindForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Spontaneous show events come from the window system, as when a minimized window is restored.
    // They must not reset the direction the user chose.
    if (!Event->spontaneous())
        FormShow();
}

void TFindForm::keyPressEvent(QKeyEvent *Event)
{
    // A plain QWidget does not close on Escape as a QDialog does; clicking the button keeps one
    // path for closing.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        Cancel->click();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TFindForm::FormShow()
{
    SetDirectionItemIndex(dirDown);
}

void TFindForm::NextClick()
{
    const TMPEGAudioList *list = m_List.BrowsedList();
    // Nothing to search while the list is being filled or when there is none.
    if (!list || m_List.OperationRunning())
        return;
    try {
        QItemSelectionModel &selection = m_List.BrowsedSelection();
        const QAbstractItemModel &rows = m_List.BrowsedRows();
        // The view's row count can differ from the list's, so only rows present in both are
        // searched.
        const int count = std::min(list->Count(), rows.rowCount());
        if (count == 0)
            return;
        const std::string text = Edit1->text().toStdString();
        const bool caseSensitive = CaseSen->isChecked();
        const bool down = DirectionItemIndex() == dirDown;
        auto matches = [&](int Row) { return FindMatches(list->GetItem(Row)->GetFileName(), text, caseSensitive); };
        const int first = FirstSelectedRow(selection);
        int found = SearchRows(count, first, down, matches);
        if (found < 0) {
            // The pass stops short of one row. With a selection it is the selected row: when
            // that matches, it was the last match, not "none". Without one it is a row never
            // tested, which is searched too.
            const bool selected = first >= 0 && first < count;
            // With 5 rows, nothing selected and Down, SearchRows has tested 0 to 3, so stop is 4,
            // the row still to be tested.
            const int stop = selected ? first : (down ? count - 1 : 0);
            if (selected && matches(stop)) {
                m_List.Dialogs().Information(tr("No other file name contains this text.").toStdString());
                return;
            }
            if (!selected && matches(stop))
                found = stop;
        }
        if (found < 0) {
            m_List.Dialogs().Information(tr("No matches found for this string").toStdString());
            return;
        }
        // Clearing the earlier selection leaves the found row as the first selected one, from
        // which the next step goes on.
        selection.select(rows.index(found, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_List.ShowRow(found);
    } catch (const std::exception &e) {
        m_List.Dialogs().Error(ShownErrorText(e));
    }
}

void TFindForm::CancelClick()
{
    close();
}
