#pragma once

#include <string>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QStyle>

// What both halves of the single-file editor (its ID3v1 fields and its ID3v2 side) use:
// texts between the model and the widgets, and the mark of a field cut short.
namespace SinTagEdKit {

inline QString Text(const std::string &Utf8)
{
    return QString::fromStdString(Utf8);
}

inline std::string Utf8(const QString &Text)
{
    return Text.toStdString();
}

// The mark of a field that Copy to ID3v1 filled with less than the ID3v2 tag holds: a
// warning sign at the edit's end and a tool tip that says what was lost. Not a colour:
// the character watch recolours the edits as they change.
inline void MarkCut(QLineEdit *Edit, bool Cut, const QString &Why = QString())
{
    auto *mark = Edit->findChild<QAction *>(QStringLiteral("CutMark"), Qt::FindDirectChildrenOnly);
    if (!mark) {
        if (!Cut)
            return;
        mark = Edit->addAction(Edit->style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
        mark->setObjectName(QStringLiteral("CutMark"));
    }
    mark->setVisible(Cut);
    mark->setToolTip(Why);
    Edit->setToolTip(Cut ? Why : QString());
}

// The genre list has no room for a sign: its background is tinted.
inline void MarkCut(QComboBox *Box, bool Cut, const QString &Why = QString())
{
    QPalette pal = QApplication::palette(Box);
    if (Cut)
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::Button, QColor(255, 228, 160));
    Box->setPalette(pal);
    Box->setToolTip(Cut ? Why : QString());
}

}  // namespace SinTagEdKit
