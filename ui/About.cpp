/*
 * Builds a small dialog of fixed size with a framed panel above an OK button, and places it in the
 * middle of the screen when it is shown. The constructor makes all the widgets and hands them to
 * Qt parents, which delete them, so the public pointers stay valid as long as the dialog does. The
 * texts are translated once, during construction.
 */
#include "ui/About.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The application's icon, or the picture it is made from when none was set.
QIcon ProgramPicture()
{
    const QIcon own = QApplication::windowIcon();
    if (!own.isNull())
        return own;
    return QIcon(QStringLiteral(":/icons/kelvane.svg"));
}

}  // namespace

TAboutBox::TAboutBox(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setFixedSize(370, 242);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setFixedSize(72, 72);
    ProgramIcon->setScaledContents(true);
    // QIcon::pixmap may return a picture smaller than asked for; the label's scaled contents then
    // stretch it to the full 72 by 72.
    ProgramIcon->setPixmap(ProgramPicture().pixmap(QSize(72, 72)));

    auto label = [this](const char *Name, const QString &Text) {
        auto *l = new QLabel(Text, Panel1);
        l->setObjectName(QString::fromLatin1(Name));
        return l;
    };
    ProductName = label("ProductName", QStringLiteral("Kelvane"));
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    ProductName->setFont(bold);
    Version = label("Version", tr("Version 2.0"));
    Copyright = label("Copyright", tr("Builds playlists of MP3 files and edits their ID3v1 tags."));
    Comments = label("Comments", tr("Free software under the MIT licence."));
    Copyright->setWordWrap(true);
    Comments->setWordWrap(true);

    auto *names = new QVBoxLayout;
    names->addWidget(ProductName);
    names->addWidget(Version);
    // The stretch takes the spare height, which keeps name and version at the top beside the
    // picture.
    names->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(names, 1);
    auto *panel = new QVBoxLayout(Panel1);
    panel->addLayout(top);
    panel->addSpacing(12);
    panel->addWidget(Copyright);
    panel->addWidget(Comments);
    panel->addStretch();

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// A spontaneous event comes from the window system, for instance when a minimised window is
// restored; the dialog then stays where the user put it. With 1920 by 1040 available from (0, 0),
// the centres (959, 519) and (184, 120) give the position (775, 399).
void TAboutBox::showEvent(QShowEvent *Event)
{
    // The base class may position the dialog itself, so its handler has to run before the move
    // below.
    QDialog::showEvent(Event);
    // Centred on the screen, not on the main window.
    if (!Event->spontaneous())
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
}
