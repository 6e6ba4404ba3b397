/*
 * Marks tag texts that ID3v1 cannot hold while the user types. A watcher object remembers each
 * edit with its original palette, and a change in one edit rechecks them all, because the note
 * lists the characters of all edits together.
 */
#include "tags/TagCharWatch.h"

#include <string>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "model/text/CodePage.h"
#include "model/text/Cp1252.h"

namespace {

// Colours the edits whose texts hold characters outside Windows-1252 and lists those
// characters in the note.
class TTagCharWatch : public QObject {
public:
    TTagCharWatch(QLabel *Note, const std::vector<QLineEdit *> &Edits) : QObject(Note), m_Note(Note)
    {
        for (QLineEdit *edit : Edits) {
            // The palette is saved before Update first colours anything, so it is the one to go
            // back to once the text fits again.
            m_Edits.push_back({edit, edit->palette()});
            connect(edit, &QLineEdit::textChanged, this, [this] { Update(); });
        }
        QPalette pal = Note->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        Note->setPalette(pal);
        Update();
    }

    // Reads every stored edit, whichever one changed, so the edits have to live as long as the
    // watcher.
    void Update()
    {
        std::vector<std::string> texts;
        for (const TWatched &w : m_Edits) {
            texts.push_back(w.Edit->text().toStdString());
            QPalette pal = w.Normal;
            if (!CodePage::FitsId3v1(texts.back()))
                for (auto group : {QPalette::Active, QPalette::Inactive})
                    pal.setColor(group, QPalette::Text, Qt::red);
            w.Edit->setPalette(pal);
        }
        const std::string missing = CharsOutside(texts, CodePage::FitsId3v1);
        // The text keeps the single-file editor's context, where it was first translated.
        m_Note->setText(missing.empty() ? QString()
                                        : QCoreApplication::translate(
                                              "TSinTagEd", "Not in the tag's character set, written as \"?\": %1")
                                              .arg(QString::fromStdString(missing)));
    }

private:
    struct TWatched {
        QLineEdit *Edit;
        QPalette Normal;
    };
    QLabel *m_Note;
    std::vector<TWatched> m_Edits;
};

}  // namespace

void WatchTagCharacters(QLabel *Note, const std::vector<QLineEdit *> &Edits)
{
    // Not leaked: the constructor makes Note the parent, which deletes the watcher.
    new TTagCharWatch(Note, Edits);
}
