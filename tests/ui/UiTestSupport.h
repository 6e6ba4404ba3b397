#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "model/MPGTools.h"
#include "tests/support/TestSupport.h"
#include "ui/Main.h"

namespace kt {

// A settings folder of the test's own: XDG_CONFIG_HOME points at it while it lives.
class ScopedConfigHome {
public:
    ScopedConfigHome() : m_Old(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_Dir.path().toUtf8());
    }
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
    Bytes data;
    for (int i = 0; i < Frames; ++i)
        AppendFrame(data, HeaderWord({}), 417);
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

}  // namespace kt
