#pragma once

#include <QString>

#include "platform/Dialogs.h"

class QWidget;

// Filter text in Qt's form: "M3U files (*.M3U)|*.M3U;*.m3u" becomes "M3U files (*.M3U *.m3u)".
// "*.*" stands for every file, which Qt writes "*".
QString QtFilter(const std::string &Filter);

// The desktop's message boxes and file dialogs, parented to a window: to the window the
// user works in when that is one of Parent's own (a box opened from a dialog that stays
// on top must not open behind it).
class TQtDialogs : public TDialogs {
public:
    explicit TQtDialogs(QWidget *Parent) : m_Parent(Parent) {}

    void Information(const std::string &Text) override;
    void Warning(const std::string &Text) override;
    void Error(const std::string &Text) override;
    bool ConfirmYesNo(const std::string &Text) override;
    bool ConfirmOkCancel(const std::string &Text) override;
    TYesNoCancel ConfirmYesNoCancel(const std::string &Text) override;
    std::vector<std::string> OpenFiles(const TFileDialogOptions &Options) override;
    std::optional<std::string> SaveFile(const TFileDialogOptions &Options) override;
    std::optional<std::string> BrowseFolder(const std::string &Title, const std::string &InitialDir) override;
    std::optional<std::string> InputBox(const std::string &Caption, const std::string &Prompt,
                                        const std::string &Default) override;
    std::optional<std::vector<bool>> CheckList(const std::string &Caption, const std::string &Text,
                                               const std::vector<std::string> &Items) override;

private:
    QWidget *Owner() const;
    // A message box of QMessageBox's Icon with Buttons; the button pressed.
    int Ask(int Icon, const std::string &Text, int Buttons, int Default) const;

    QWidget *m_Parent;
};
