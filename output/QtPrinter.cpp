/*
 * Implements the print canvas with a QPainter on a QPrinter, and the setup that runs the print
 * dialog on that same printer. The canvas keeps its own font, so text can be measured before a job
 * has opened the painter. A job that cannot begin, turn a page or finish raises an exception.
 */
#include "output/QtPrinter.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPrintDialog>

#include "platform/Errors.h"

int TQtPrintCanvas::PageWidth() const
{
    return m_Printer.width();
}

int TQtPrintCanvas::PageHeight() const
{
    return m_Printer.height();
}

void TQtPrintCanvas::BeginDoc()
{
    if (!m_Painter.begin(&m_Printer)) {
        const QString target =
            m_Printer.outputFileName().isEmpty() ? m_Printer.printerName() : m_Printer.outputFileName();
        throw Exception(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "TQtPrintCanvas.BeginDoc(): Unable to start printing on \"%1\""),
                       {target.toStdString()}));
    }
}

void TQtPrintCanvas::NewPage()
{
    if (!m_Printer.newPage())
        throw Exception(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "TQtPrintCanvas.NewPage(): Unable to start a new page"), {}));
}

void TQtPrintCanvas::EndDoc()
{
    if (m_Painter.isActive() && !m_Painter.end())
        throw Exception(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "TQtPrintCanvas.EndDoc(): Unable to finish printing"), {}));
}

void TQtPrintCanvas::AbortDoc()
{
    // Aborted before the painter ends, because ending it first would complete the job and send it
    // out.
    m_Printer.abort();
    if (m_Painter.isActive())
        m_Painter.end();
}

void TQtPrintCanvas::SetFont(const std::string &Name, int Points)
{
    // The nearest face the system has stands in for a missing one (fontconfig maps
    // "Times New Roman" to a metric-compatible serif).
    m_Font = QFont(QString::fromStdString(Name));
    m_Font.setPointSize(Points);
    m_Font.setBold(false);
    m_Font.setItalic(false);
    m_Font.setUnderline(false);
    m_Font.setStyleHint(QFont::Serif);
    // QPainter::begin resets the painter's font, so a font set before BeginDoc serves only for
    // measuring and must be set again afterwards, as PrintPageHeader does.
    if (m_Painter.isActive())
        m_Painter.setFont(m_Font);
}

int TQtPrintCanvas::TextWidth(const std::string &Text)
{
    // Measured with the printer's metrics, not the screen's, so widths are in the units of the
    // page.
    return QFontMetrics(m_Font, &m_Printer).horizontalAdvance(QString::fromStdString(Text));
}

void TQtPrintCanvas::TextOut(int X, int Y, const std::string &Text)
{
    // Y is the top of the text; QPainter draws at the baseline.
    const QFontMetrics metrics(m_Font, &m_Printer);
    m_Painter.drawText(X, Y + metrics.ascent(), QString::fromStdString(Text));
}

TQtPrintSetup::TQtPrintSetup() : m_Printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_Canvas(*m_Printer)
{
    m_Printer->setResolution(PrintResolution);
    m_Printer->setDocName(QCoreApplication::translate("TPrintLayout", "MP3 List"));
}

bool TQtPrintSetup::Execute(int &Copies)
{
    QPrintDialog dialog(m_Printer.get(), QApplication::activeWindow());
    m_Printer->setCopyCount(1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The list is printed once per copy, as separate jobs: each job prints one.
    Copies = std::max(1, m_Printer->copyCount());
    // The count now travels in Copies alone; left on the printer too, 3 copies would become 3 jobs
    // of 3.
    m_Printer->setCopyCount(1);
    // Set again because the dialog may have changed it, and the layout's distances assume this
    // resolution.
    m_Printer->setResolution(PrintResolution);
    return true;
}
