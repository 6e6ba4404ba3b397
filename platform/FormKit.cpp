/*
 * Builds named Qt controls, lays them out in rows, estimates title bar widths and sets the Tab
 * order from a finished layout. Controls are created under the Parent passed in, which then
 * deletes them. TabOrderOfLayout comes last, since it sees only what the layout already holds.
 */
#include "platform/FormKit.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit *NamedLineEdit(QWidget *Parent, const char *Name, int MaxLength)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(QString::fromUtf8(Name));
    if (MaxLength > 0)
        e->setMaxLength(MaxLength);
    return e;
}

QLabel *BuddyLabel(QWidget *Parent, const char *Name, const QString &Caption, QWidget *Buddy)
{
    auto *l = new QLabel(Caption, Parent);
    l->setObjectName(QString::fromUtf8(Name));
    l->setBuddy(Buddy);
    return l;
}

QPushButton *NamedPushButton(QWidget *Parent, const char *Name, const QString &Caption, const QString &Hint)
{
    auto *b = new QPushButton(Caption, Parent);
    b->setObjectName(QString::fromUtf8(Name));
    if (!Hint.isEmpty())
        b->setToolTip(Hint);
    return b;
}

QHBoxLayout *AcceptCancelRow(QPushButton *Accept, QPushButton *Cancel)
{
    Accept->setDefault(true);
    // The row has no parent yet; the layout it is added to takes it over.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Accept);
    row->addWidget(Cancel);
    return row;
}

void AddLabelledRows(QGridLayout *Grid, std::initializer_list<std::pair<QLabel *, QWidget *>> Rows)
{
    int row = 0;
    for (auto [label, control] : Rows) {
        Grid->addWidget(label, row, 0);
        Grid->addWidget(control, row, 1);
        ++row;
    }
}

int TitleBarWidth(const QWidget *Window)
{
    // Title bars commonly draw the title bold, beside an icon and three buttons.
    QFont bold = Window->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QString shown =
        Window->windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    // Eight font heights stand for the icon, buttons and margins: with a height of 20 that adds
    // 160 pixels to the text.
    return metrics.horizontalAdvance(shown) + 8 * metrics.height();
}

namespace {

// Walks the items by index and descends into a nested layout where it stands, so its widgets land
// between their neighbours. In a grid the index follows the order of adding, so controls should be
// added row by row. Labels and others without the TabFocus bit are left out.
void CollectFocusable(QLayout *Layout, QList<QWidget *> &Out)
{
    for (int i = 0; i < Layout->count(); ++i) {
        QLayoutItem *item = Layout->itemAt(i);
        if (QLayout *inner = item->layout())
            CollectFocusable(inner, Out);
        else if (QWidget *w = item->widget(); w && (w->focusPolicy() & Qt::TabFocus))
            Out.append(w);
    }
}

}  // namespace

void TabOrderOfLayout(QLayout *Layout)
{
    QList<QWidget *> widgets;
    CollectFocusable(Layout, widgets);
    // Links neighbours in sequence: A, B, C gives (A, B), then (B, C). Fewer than two widgets
    // change nothing.
    for (int i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}
