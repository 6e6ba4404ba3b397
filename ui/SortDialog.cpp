/*
 * Offers up to three sort keys and a direction, and turns the keys into a template such as
 * "%Length%". Each fresh showing refills the boxes, puts in defaults and then the preset left by
 * PresetKeys. The boxes form a chain: a choice in one rebuilds the lists below it without that
 * key. Code that sets a box itself must run the matching change method too, since the connected
 * signal reports only a user's choice.
 */
#include "ui/SortDialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/FormKit.h"

namespace {

void AddItem(std::string &Template, const QComboBox *List)
{
    // The key's own name, whatever language the list shows it in.
    if (List->currentIndex() >= 0)
        Template += SortFieldItem(List->currentData().toString().toStdString());
}

// A key shown in the list's language, its name kept as the item's data.
void AddKey(QComboBox *List, const char *Name)
{
    // The data must stay untranslated: ApplyPreset searches by it, and ChosenKeys and the template
    // are made from it.
    List->addItem(QCoreApplication::translate("TSortForm", Name), QString::fromLatin1(Name));
}

}  // namespace

std::string SortFieldItem(const std::string &Name)
{
    // The file-size key of the templates is called Length.
    if (Name == "FileLength")
        return "%Length%";
    return "%" + Name + "%";
}

TSortForm::TSortForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SortForm"));
    setWindowTitle(tr("Advanced Sort"));

    GroupBox1 = new QGroupBox(tr("Index For Sort"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *keys = new QGridLayout(GroupBox1);
    auto list = [this, keys](QLabel *&Label, QComboBox *&Box, const char *Name, const char *Caption, int Row) {
        Box = new QComboBox(GroupBox1);
        Box->setObjectName(QString::fromLatin1(Name));
        Box->setEditable(false);
        Box->setMinimumContentsLength(12);
        Label = new QLabel(tr(Caption), GroupBox1);
        Label->setObjectName(QStringLiteral("Label") + QString::number(Row + 1));
        Label->setBuddy(Box);
        keys->addWidget(Label, Row, 0);
        keys->addWidget(Box, Row, 1);
    };
    list(Label1, Index1, "Index1", QT_TR_NOOP("First"), 0);
    list(Label2, Index2, "Index2", QT_TR_NOOP("Second"), 1);
    list(Label3, Index3, "Index3", QT_TR_NOOP("Tird"), 2);

    RadioGroup1 = new QGroupBox(tr("Order for Sort"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_Order = new QButtonGroup(this);
    auto *order = new QHBoxLayout(RadioGroup1);
    int id = 0;
    for (const char *caption : {QT_TR_NOOP("Ascending"), QT_TR_NOOP("Descending")}) {
        auto *b = new QRadioButton(tr(caption), RadioGroup1);
        b->setObjectName(QString::fromLatin1(caption));
        // Ids follow the captions: 0 ascending, 1 descending. OrderIndex returns them and
        // ApplyPreset picks buttons by them.
        m_Order->addButton(b, id++);
        order->addWidget(b);
    }

    Button1 = NamedPushButton(this, "Button1", tr("Sort"));
    Button2 = NamedPushButton(this, "Button2", tr("Cancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(RadioGroup1);
    layout->addLayout(AcceptCancelRow(Button1, Button2));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog is as wide as its title bar needs to show the title whole.
    const QMargins margins = layout->contentsMargins();
    // The size is fixed to the layout's hint, so the width is forced through a child. The layout
    // adds its margins back: a title needing 300 with margins of 10 on each side asks for 280
    // here.
    GroupBox1->setMinimumWidth(TitleBarWidth(this) - margins.left() - margins.right());

    // A choice the user makes, not one the refills make.
    connect(Index1, &QComboBox::activated, this, [this] { Index1Change(); });
    connect(Index2, &QComboBox::activated, this, [this] { Index2Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

int TSortForm::OrderIndex() const
{
    return m_Order->checkedId();
}

void TSortForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, as when a minimized window is restored;
    // refilling then would throw away the user's choices.
    if (!Event->spontaneous())
        FormShow();
}

void TSortForm::FormShow()
{
    for (QComboBox *box : {Index1, Index2, Index3}) {
        box->clear();
        for (const char *name : SortFieldNames)
            AddKey(box, name);
        // Filling an empty box selects its first item, so that choice is taken back.
        box->setCurrentIndex(-1);
    }
    // Empty boxes sorted by nothing: the dialog starts with the first three keys, each
    // list refilled as a choice would.
    Index1->setCurrentIndex(0);
    // Row 0 in each box gives three different keys, because each refill drops the key just taken:
    // a list starting A, B, C leaves the boxes at A, B and C.
    Index1Change();
    Index2->setCurrentIndex(0);
    Index2Change();
    Index3->setCurrentIndex(0);
    m_Order->button(0)->setChecked(true);
    ApplyPreset();
}

// Only stores the preset; the next fresh showing applies it, and it stays for later ones.
void TSortForm::PresetKeys(const std::vector<std::string> &Names, bool Descending)
{
    m_Preset = Names;
    m_PresetDescending = Descending;
}

void TSortForm::ApplyPreset()
{
    if (m_Preset.empty())
        return;
    // Each box as a choice would leave it, so the boxes below offer the keys left.
    QComboBox *const boxes[] = {Index1, Index2, Index3};
    for (std::size_t i = 0; i < 3; ++i) {
        // The search covers what the refilled list still offers: with A, A preset, the second A is
        // no longer in Index2 and gives -1, as an unknown name does.
        const int at = i < m_Preset.size() ? boxes[i]->findData(QString::fromStdString(m_Preset[i])) : -1;
        boxes[i]->setCurrentIndex(at);
        if (i == 0 && at >= 0)
            Index1Change();
        else if (i == 1)
            Index2Change();
        // With one known key preset, Index2 ends blank, and Index2Change has cleared the default
        // in Index3 before the loop stops here.
        if (at < 0)
            break;
    }
    m_Order->button(m_PresetDescending ? 1 : 0)->setChecked(true);
}

// Names come in box order and in the form PresetKeys takes: FileLength stays FileLength here, not
// Length.
std::vector<std::string> TSortForm::ChosenKeys() const
{
    std::vector<std::string> names;
    for (const QComboBox *box : {Index1, Index2, Index3})
        if (box->currentIndex() >= 0)
            names.push_back(box->currentData().toString().toStdString());
    return names;
}

void TSortForm::Index1Change()
{
    // Index1 lists SortFieldNames whole and in order, so its row is also the position in the
    // array; -1 leaves nothing out.
    const int chosen = Index1->currentIndex();
    for (QComboBox *box : {Index2, Index3}) {
        box->clear();
        for (int i = 0; i < static_cast<int>(SortFieldNames.size()); ++i)
            if (i != chosen)
                AddKey(box, SortFieldNames[i]);
        box->setCurrentIndex(-1);
    }
}

// Copies from Index2, whose list already lacks the first key, so Index3 lacks both.
void TSortForm::Index2Change()
{
    const int chosen = Index2->currentIndex();
    Index3->clear();
    for (int i = 0; i < Index2->count(); ++i)
        if (i != chosen)
            Index3->addItem(Index2->itemText(i), Index2->itemData(i));
    Index3->setCurrentIndex(-1);
}

void TSortForm::Button1Click()
{
    SortTemplate.clear();
    AddItem(SortTemplate, Index1);
    // A blank box adds neither key nor "+": FileLength in Index1 with the others blank gives
    // "%Length%".
    if (Index2->currentIndex() >= 0) {
        SortTemplate += "+";
        AddItem(SortTemplate, Index2);
    }
    if (Index3->currentIndex() >= 0) {
        SortTemplate += "+";
        AddItem(SortTemplate, Index3);
    }
    accept();
}

void TSortForm::Button2Click()
{
    reject();
}
