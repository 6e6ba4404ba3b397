#include "tags/FramesPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/FormKit.h"
#include "tags/CoverPanel.h"

namespace {

enum { colName, colId, colValue };

QString Text(const std::string &Utf8)
{
    return QString::fromStdString(Utf8);
}

QString TrFrame(const char *Text)
{
    return QCoreApplication::translate("TId3v2Frame", Text);
}

bool HasLanguage(const std::string &Id)
{
    return Id == "COMM" || Id == "USLT";
}

bool HasDescription(const std::string &Id)
{
    return Id == "TXXX" || Id == "WXXX" || Id == "COMM" || Id == "USLT" || Id == "APIC";
}

// The ID column: the ID, with a comment's or lyrics' language.
QString IdText(const TId3v2Frame &Frame)
{
    QString id = Text(Frame.Id);
    if (HasLanguage(Frame.Id) && !Frame.Language.empty())
        id += QLatin1Char(' ') + Text(Frame.Language);
    return id;
}

}  // namespace

QString FrameDisplayName(const TId3v2Frame &Frame)
{
    if (const char *name = FrameName(Frame.Id, Frame.Description))
        return TrFrame(name);
    if (HasDescription(Frame.Id) && !Frame.Description.empty()) {
        if (const char *kind = FrameName(Frame.Id))
            return TrFrame(kind) + QStringLiteral(": ") + Text(Frame.Description);
        return Text(Frame.Description);
    }
    return Text(Frame.Id);
}

TFramesPanel::TFramesPanel(TDialogs &Dialogs, QWidget *Parent) : QWidget(Parent), m_Dialogs(Dialogs)
{
    setObjectName(QStringLiteral("FramesPanel"));
    twFrames = new QTableWidget(0, 3, this);
    twFrames->setObjectName(QStringLiteral("twFrames"));
    twFrames->setHorizontalHeaderLabels({tr("Frame"), tr("ID"), tr("Value")});
    twFrames->verticalHeader()->hide();
    // Rows of one text line: the table never measures a row's contents.
    twFrames->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    twFrames->verticalHeader()->setDefaultSectionSize(twFrames->fontMetrics().height() + 6);
    twFrames->setSelectionBehavior(QAbstractItemView::SelectRows);
    twFrames->setSelectionMode(QAbstractItemView::SingleSelection);
    twFrames->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    twFrames->setWordWrap(false);
    QHeaderView *columns = twFrames->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    columns->resizeSection(colName, 150);
    columns->resizeSection(colId, 70);

    cbAddFrame = new QComboBox(this);
    cbAddFrame->setObjectName(QStringLiteral("cbAddFrame"));
    for (const TCommonFrame &f : CommonFrames()) {
        TId3v2Frame frame;
        frame.Id = f.Id;
        frame.Description = f.Description;
        // A TXXX of no description asks for one: the item of its own below.
        if (frame.Id == "TXXX" && frame.Description.empty())
            continue;
        cbAddFrame->addItem(tr("%1 (%2)").arg(FrameDisplayName(frame), Text(f.Id)),
                            QStringList{Text(f.Id), Text(f.Description)});
    }
    cbAddFrame->addItem(tr("User text (TXXX)..."), QStringList{QStringLiteral("TXXX"), QString()});
    BAddFrame = NamedPushButton(this, "BAddFrame", tr("Add Frame"), tr("Add the frame chosen beside to the tag"));
    BRemoveFrame =
        NamedPushButton(this, "BRemoveFrame", tr("Remove Frame"), tr("Remove the selected frame from the tag"));
    for (QPushButton *b : {BAddFrame, BRemoveFrame})
        b->setAutoDefault(false);
    connect(BAddFrame, &QPushButton::clicked, this, &TFramesPanel::BAddFrameClick);
    connect(BRemoveFrame, &QPushButton::clicked, this, &TFramesPanel::BRemoveFrameClick);
    connect(twFrames, &QTableWidget::itemChanged, this, [this] {
        if (!m_Filling)
            emit Changed();
    });

    teFrameValue = new QPlainTextEdit(this);
    teFrameValue->setObjectName(QStringLiteral("teFrameValue"));
    teFrameValue->setMaximumHeight(teFrameValue->fontMetrics().height() * 4 + 10);
    teFrameValue->setEnabled(false);
    connect(twFrames, &QTableWidget::currentCellChanged, this, [this](int Row) {
        QTableWidgetItem *value = Row >= 0 ? twFrames->item(Row, colValue) : nullptr;
        m_Filling = true;
        teFrameValue->setPlainText(value ? value->text() : QString());
        teFrameValue->setEnabled(value && (value->flags() & Qt::ItemIsEditable));
        m_Filling = false;
    });
    connect(teFrameValue, &QPlainTextEdit::textChanged, this, [this] {
        if (m_Filling)
            return;
        if (QTableWidgetItem *value =
                twFrames->currentRow() >= 0 ? twFrames->item(twFrames->currentRow(), colValue) : nullptr)
            if (value->text() != teFrameValue->toPlainText())
                value->setText(teFrameValue->toPlainText());
    });
    connect(twFrames, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *Item) {
        if (m_Filling || Item->row() != twFrames->currentRow() || Item->column() != colValue)
            return;
        if (teFrameValue->toPlainText() != Item->text()) {
            m_Filling = true;
            teFrameValue->setPlainText(Item->text());
            m_Filling = false;
        }
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cbAddFrame, 1);
    buttons->addWidget(BAddFrame);
    buttons->addWidget(BRemoveFrame);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(twFrames, 1);
    top->addWidget(teFrameValue);
    top->addLayout(buttons);
}

bool TFramesPanel::Editable(const TId3v2Frame &Frame)
{
    return !Frame.Opaque && (Frame.IsText() || Frame.IsUrl() || Frame.Id == "COMM" || Frame.Id == "USLT");
}

QString TFramesPanel::ValueText(const TId3v2Frame &Frame)
{
    if (Frame.IsPicture())
        return tr("%1 picture, %2, %3 bytes")
            .arg(PictureTypeText(Frame.PictureType), Text(Frame.MimeType))
            .arg(static_cast<qlonglong>(Frame.DataSize));
    if (Frame.Id == "POPM")
        return tr("rating %1 of 255, played %2 times, by %3").arg(Frame.Rating).arg(Frame.Count).arg(Text(Frame.Email));
    if (Frame.Id == "PCNT")
        return tr("played %1 times").arg(Frame.Count);
    if (Frame.Opaque || !Editable(Frame))
        return tr("%1 bytes, kept as they are").arg(static_cast<qlonglong>(Frame.Size));
    return Text(JoinValues(Frame.Texts));
}

void TFramesPanel::AddRow(const TId3v2Frame &Frame, bool Added)
{
    m_Filling = true;
    const int row = twFrames->rowCount();
    twFrames->insertRow(row);
    auto *name = new QTableWidgetItem(FrameDisplayName(Frame));
    auto *id = new QTableWidgetItem(IdText(Frame));
    auto *value = new QTableWidgetItem(ValueText(Frame));
    for (QTableWidgetItem *item : {name, id})
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    value->setFlags(Editable(Frame) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                    : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    value->setToolTip(value->text());
    twFrames->setItem(row, colName, name);
    twFrames->setItem(row, colId, id);
    twFrames->setItem(row, colValue, value);
    m_Rows.push_back({Frame, Added});
    m_Filling = false;
}

void TFramesPanel::SetFrames(const TId3v2Frames &Frames)
{
    m_Filling = true;
    twFrames->setRowCount(0);
    m_Rows.clear();
    m_Removed.clear();
    for (const TId3v2Frame &f : Frames.Frames)
        AddRow(f, false);
    teFrameValue->clear();
    teFrameValue->setEnabled(false);
    m_Filling = false;
}

int TFramesPanel::RowOf(const std::string &Id, const std::string &Description) const
{
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i].Frame.Id == Id && m_Rows[i].Frame.Description == Description)
            return static_cast<int>(i);
    return -1;
}

void TFramesPanel::BAddFrameClick()
{
    const QStringList chosen = cbAddFrame->currentData().toStringList();
    if (chosen.size() != 2)
        return;
    TId3v2Frame frame;
    frame.Id = chosen[0].toStdString();
    frame.Description = chosen[1].toStdString();
    if (frame.Id == "TXXX" && frame.Description.empty()) {
        const std::optional<std::string> description = m_Dialogs.InputBox(
            tr("Add Frame").toStdString(), tr("Description of the user text (TXXX):").toStdString(), {});
        if (!description || description->empty())
            return;
        frame.Description = *description;
    }
    if (HasLanguage(frame.Id))
        frame.Language = "eng";
    // A frame the tag has already is edited in its row, not added twice.
    int row = frame.Id == "COMM" || frame.Id == "USLT" ? -1 : RowOf(frame.Id, frame.Description);
    if (row < 0) {
        AddRow(frame, true);
        row = twFrames->rowCount() - 1;
    }
    twFrames->setCurrentCell(row, colValue);
    twFrames->scrollToItem(twFrames->item(row, colValue));
    if (twFrames->item(row, colValue)->flags() & Qt::ItemIsEditable)
        twFrames->editItem(twFrames->item(row, colValue));
    emit Changed();
}

void TFramesPanel::BRemoveFrameClick()
{
    const int row = twFrames->currentRow();
    if (row < 0 || row >= static_cast<int>(m_Rows.size()))
        return;
    if (!m_Rows[static_cast<std::size_t>(row)].Added)
        m_Removed.push_back(m_Rows[static_cast<std::size_t>(row)].Frame);
    m_Rows.erase(m_Rows.begin() + row);
    twFrames->removeRow(row);
    emit Changed();
}

std::vector<TFrameEdit> TFramesPanel::Edits() const
{
    std::vector<TFrameEdit> edits;
    for (const TId3v2Frame &f : m_Removed) {
        TFrameEdit e;
        e.Id = f.Id;
        e.Description = f.Description;
        e.Language = f.Language;
        if (f.IsPicture()) {
            e.Kind = TFrameEdit::RemovePicture;
            e.PictureType = f.PictureType;
        } else {
            e.Kind = TFrameEdit::Remove;
        }
        edits.push_back(std::move(e));
    }
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        const TRow &r = m_Rows[i];
        if (!Editable(r.Frame))
            continue;
        const std::string typed = twFrames->item(static_cast<int>(i), colValue)->text().toStdString();
        // A value left as shown is no change, even one whose text holds the separator.
        if (!r.Added && typed == JoinValues(r.Frame.Texts))
            continue;
        // Only lists are split: a comment or lyrics may hold the separator as text.
        std::vector<std::string> values =
            r.Frame.IsText() && r.Frame.Id != "TXXX" ? SplitValues(typed) : std::vector<std::string>{typed};
        if (values.size() == 1 && values.front().empty())
            values.clear();
        if (r.Added ? values.empty() : values == r.Frame.Texts)
            continue;
        TFrameEdit e;
        e.Kind = values.empty() ? TFrameEdit::Remove : TFrameEdit::SetText;
        e.Id = r.Frame.Id;
        e.Description = r.Frame.Description;
        e.Language = r.Frame.Language;
        e.Texts = std::move(values);
        edits.push_back(std::move(e));
    }
    return edits;
}
