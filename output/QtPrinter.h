#pragma once

#include <memory>
#include <string>

#include <QPainter>
#include <QPrinter>

#include "output/PrintLayout.h"
#include "output/PrintOptionsDialog.h"

// The printout's canvas on a QPrinter: one print job per BeginDoc .. EndDoc.
class TQtPrintCanvas : public TPrintCanvas {
public:
    explicit TQtPrintCanvas(QPrinter &Printer) : m_Printer(Printer) {}

    int PageWidth() const override;
    int PageHeight() const override;
    // Throws when the printer refuses the job (no printer, an unwritable PDF file).
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void AbortDoc() override;
    void SetFont(const std::string &Name, int Points) override;
    int TextWidth(const std::string &Text) override;
    void TextOut(int X, int Y, const std::string &Text) override;

private:
    QPrinter &m_Printer;
    QPainter m_Painter;
    QFont m_Font;
};

// The device resolution of the printout: its distances are device units.
constexpr int PrintResolution = 300;

// The desktop's print setup: QPrintDialog over one long-lived QPrinter at 300 dpi.
class TQtPrintSetup : public TPrintSetup {
public:
    TQtPrintSetup();
    bool Execute(int &Copies) override;
    TPrintCanvas &Canvas() override { return m_Canvas; }
    QPrinter &Printer() { return *m_Printer; }

private:
    std::unique_ptr<QPrinter> m_Printer;
    TQtPrintCanvas m_Canvas;
};
