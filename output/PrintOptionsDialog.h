#pragma once

#include <QDialog>

class QButtonGroup;
class QCloseEvent;
class QGroupBox;
class QPushButton;
class TPrintCanvas;

// The system print dialog and the application's printer. The print command reaches
// them only through this interface: the desktop's implementation is TQtPrintSetup,
// tests script one of their own.
class TPrintSetup {
public:
    virtual ~TPrintSetup() = default;

    // Runs the print dialog (printer and number of copies). Confirming it sets Copies to
    // the number chosen, at least 1, makes the chosen printer the application's printer
    // and gives true.
    virtual bool Execute(int &Copies) = 0;
    // The application's printer: every BeginDoc .. EndDoc on it is one print job.
    virtual TPrintCanvas &Canvas() = 0;
};

// The print setup of the commands: the desktop's, unless SetPrintSetup gave another.
TPrintSetup &PrintSetup();
// Null gives the desktop's back. The caller keeps ownership.
void SetPrintSetup(TPrintSetup *Setup);

// The print options: the order of the printed lines, and the way to the print dialog.
class TReqPrint : public QDialog {
    Q_OBJECT

public:
    explicit TReqPrint(TPrintSetup &Setup, QWidget *Parent = nullptr);

    QGroupBox *RadioGroup1;
    QPushButton *Impostazioni;
    QPushButton *Stampa;
    QPushButton *Button1;

    // The radio group's choice: 0 "Title" .. 6 "List Number".
    int ItemIndex() const;
    void SetItemIndex(int Index);
    // The print dialog's copy count: 0 until the dialog was confirmed.
    int Copies() const { return m_Copies; }

    void ImpostazioniClick();
    void StampaClick();
    void Button1Click();

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    TPrintSetup &m_Setup;
    QButtonGroup *m_Items;
    int m_Copies = 0;
};
