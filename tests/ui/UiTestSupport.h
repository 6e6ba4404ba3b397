#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "model/MPEGAudio.h"
#include "platform/Locale.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ScriptedDialogs.h"
#include "ui/Main.h"

namespace kt {

// A settings folder of the test's own: XDG_CONFIG_HOME points at it while it lives.
class ScopedConfigHome {
public:
    ScopedConfigHome() : m_Old(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", m_Dir.path().toUtf8()); }
    ~ScopedConfigHome() { qputenv("XDG_CONFIG_HOME", m_Old); }
    std::string Path() const { return m_Dir.path().toStdString(); }
    std::string SettingsFile() const { return Path() + "/Dorvik/Kelvane.reg"; }

private:
    QTemporaryDir m_Dir;
    QByteArray m_Old;
};

// A small valid MP3 file: Frames MPEG-1 layer III frames of 417 bytes (128 kbit/s,
// 44.1 kHz) and, when Artist is not empty, an ID3v1 tag.
inline std::string WriteMp3(const std::string &Path, int Frames = 3, const std::string &Artist = {},
                            const std::string &Title = {})
{
    Bytes data = kt::Frames(HeaderWord({}), 417, Frames);
    if (!Artist.empty()) {
        Bytes tag = TagBlock(Title, Artist, "", "", "", 0, 255);
        data.insert(data.end(), tag.begin(), tag.end());
    }
    WriteBytes(Path, data);
    return Path;
}

inline QString PanelText(const TMainForm &Form, int Panel)
{
    const char *names[] = {"", "StatusPanel1", "StatusPanel2", "StatusPanel3"};
    auto *label = Form.findChild<QLabel *>(QString::fromLatin1(names[Panel]));
    return label ? label->text() : QStringLiteral("<no panel>");
}

// The file names of the list, in order.
inline std::vector<std::string> FileNames(const TMainForm &Form)
{
    std::vector<std::string> names;
    for (int i = 0; i < Form.AudioList->Count(); ++i)
        names.push_back(Form.AudioList->GetItem(i)->GetFileName());
    return names;
}

inline QString Q(const std::string &Text)
{
    return QString::fromStdString(Text);
}

namespace literals {

inline QString operator""_q(const char *Text, std::size_t Size)
{
    return QString::fromUtf8(Text, static_cast<qsizetype>(Size));
}

}  // namespace literals

// Runs Action on the modal window once the event loop has opened it, looking every 5 ms for
// up to 30 s by default: a ceiling for a loaded machine, not a wait.
inline void OnModal(const std::function<void(QWidget *)> &Action, int Tries = 6000)
{
    QTimer::singleShot(5, [Action, Tries] {
        if (QWidget *w = QApplication::activeModalWidget())
            Action(w);
        else if (Tries > 0)
            OnModal(Action, Tries - 1);
    });
}

// The main window over scripted dialogs, with a settings folder and a temporary folder
// of its own, made afresh for every test function: OpenWindow() in init(), CloseWindow()
// in cleanup().
class TWindowFixture {
protected:
    void OpenWindow()
    {
        m_Config = std::make_unique<ScopedConfigHome>();
        m_Dir = std::make_unique<TempDir>();
        FormatSettings = CFormatSettings();
        m_Dlg = std::make_unique<TScriptedDialogs>();
        m_Form = std::make_unique<TMainForm>(m_Dlg.get());
    }

    // The window goes before the dialogs it uses and the folders it may still write to.
    void CloseWindow()
    {
        m_Form.reset();
        m_Dlg.reset();
        m_Dir.reset();
        m_Config.reset();
    }

    std::unique_ptr<ScopedConfigHome> m_Config;
    std::unique_ptr<TempDir> m_Dir;
    std::unique_ptr<TScriptedDialogs> m_Dlg;
    std::unique_ptr<TMainForm> m_Form;
};

}  // namespace kt
