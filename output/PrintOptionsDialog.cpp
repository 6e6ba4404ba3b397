/*
 * Asks for the print order and leads to the printer setup. The choice is the id of the checked
 * radio button, read through ItemIndex; the copies come from the TPrintSetup handed to the
 * constructor, which must outlive the dialog. PrintSetup supplies one for the whole application,
 * unless SetPrintSetup has put another in its place.
 */
#include "output/PrintOptionsDialog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "output/QtPrinter.h"

namespace {

// Borrowed, never deleted here: whoever sets it must keep it alive while it is in use. Null means
// the default of PrintSetup.
TPrintSetup *CurrentSetup = nullptr;

}  // namespace

TPrintSetup &PrintSetup()
{
    if (CurrentSetup)
        return *CurrentSetup;
    // Created on first use and kept: the printer chosen once stays the application's.
    // Never destroyed: a QPrinter must not outlive the application object's teardown.
    static TQtPrintSetup *desktop = new TQtPrintSetup;
    return *desktop;
}

void SetPrintSetup(TPrintSetup *Setup)
{
    CurrentSetup = Setup;
}

TReqPrint::TReqPrint(TPrintSetup &Setup, QWidget *Parent) : QDialog(Parent), m_Setup(Setup)
{
    setObjectName(QStringLiteral("ReqPrint"));
    setWindowTitle(tr("ReqPrint"));

    RadioGroup1 = new QGroupBox(tr("Ordine di Stampa"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setMinimumSize(201, 137);
    auto *items = new QVBoxLayout(RadioGroup1);
    items->setSpacing(0);
    m_Items = new QButtonGroup(this);
    // The position in this array becomes the button id, and PrintOrderFormat reads the same
    // numbers, from 0 for Title to 6 for List Number; reorder both together.
    const char *const captions[] = {QT_TR_NOOP("Title"),      QT_TR_NOOP("Artist"),    QT_TR_NOOP("Time"),
                                    QT_TR_NOOP("Bps"),        QT_TR_NOOP("Dimension"), QT_TR_NOOP("Full Path Name"),
                                    QT_TR_NOOP("List Number")};
    int id = 0;
    for (const char *caption : captions) {
        auto *button = new QRadioButton(tr(caption), RadioGroup1);
        button->setObjectName(QStringLiteral("RadioGroup1_") + QString::number(id));
        m_Items->addButton(button, id++);
        items->addWidget(button);
    }
    // Selects Title from the start, so ItemIndex does not give -1, the value of a group with
    // nothing checked.
    SetItemIndex(0);

    auto button = [this](const char *Name, const QString &Caption) {
        auto *b = new QPushButton(Caption, this);
        b->setObjectName(QString::fromUtf8(Name));
        // Push buttons in a dialog are auto-default otherwise, and a focused one would take the
        // Enter key from Stampa.
        b->setAutoDefault(false);
        return b;
    };
    Impostazioni = button("Impostazioni", tr("Impostazioni"));
    Stampa = button("Stampa", tr("Stampa"));
    Button1 = button("Button1", tr("Cancel"));
    Stampa->setDefault(true);
    connect(Impostazioni, &QPushButton::clicked, this, [this] { ImpostazioniClick(); });
    connect(Stampa, &QPushButton::clicked, this, [this] { StampaClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Impostazioni);
    buttons->addWidget(Stampa);
    buttons->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addLayout(buttons);
    resize(223, 211);
}

int TReqPrint::ItemIndex() const
{
    return m_Items->checkedId();
}

void TReqPrint::SetItemIndex(int Index)
{
    if (QAbstractButton *b = m_Items->button(Index))
        b->setChecked(true);
}

void TReqPrint::ImpostazioniClick()
{
    // The result does not matter: a confirmed dialog has set the copies.
    int copies = 0;
    if (m_Setup.Execute(copies))
        m_Copies = copies < 1 ? 1 : copies;
}

void TReqPrint::StampaClick()
{
    // A stored count is at least 1, so 0 means that no setup has been confirmed yet. The dialog
    // accepts even when that setup is cancelled.
    if (m_Copies == 0)
        ImpostazioniClick();
    accept();
}

void TReqPrint::Button1Click()
{
    reject();
}

void TReqPrint::closeEvent(QCloseEvent *Event)
{
    // Closed by its title bar: QDialog rejects, the same as Cancel.
    QDialog::closeEvent(Event);
}
