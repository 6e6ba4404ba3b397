/*
 * Reads the messages out of a .ts file and answers whether a text seen on screen could come from
 * one of its finished translations. ReadTsFile turns the XML into a flat list, and TShownTexts
 * sorts the usable entries into exact texts and patterns for Knows to search. Stored and asked
 * texts both pass through Plain, so mnemonic marks make no difference.
 */
#pragma once

#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace kt {

// The messages of a Qt Linguist .ts file.
struct TTsMessage {
    QString Context;
    QString Source;
    QString Translation;
    QString Type;  // "", "unfinished", "vanished" or "obsolete"
};

inline QList<TTsMessage> ReadTsFile(const QString &Path, QString *Error = nullptr)
{
    QList<TTsMessage> out;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (Error)
            *Error = file.errorString();
        return out;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TTsMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("context")) {
            context.clear();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = TTsMessage{context, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            message.Source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.Type = xml.attributes().value(QLatin1String("type")).toString();
            // Child elements, such as the plural forms of a message, give their texts run
            // together; by default readElementText raises an error on them.
            message.Translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The message is stored at its translation element, so one without that element is not
            // returned.
            out.append(message);
        }
    }
    // Error is written only on failure; the messages read up to that point are still returned.
    if (xml.hasError() && Error)
        *Error = xml.errorString();
    return out;
}

// The texts the English window may show: every finished translation, with "%1".."%9"
// standing for any text.
class TShownTexts {
public:
    explicit TShownTexts(const QList<TTsMessage> &Messages)
    {
        for (const TTsMessage &m : Messages) {
            if (!m.Type.isEmpty() || m.Translation.isEmpty())
                continue;
            const QString t = Plain(m.Translation);
            static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
            if (t.contains(placeholder)) {
                // "%1 of %2" splits into "", " of " and "", each escaped, and joins to ".* of .*"
                // with the spaces escaped.
                QStringList pieces = t.split(placeholder);
                for (QString &piece : pieces)
                    piece = QRegularExpression::escape(piece);
                const QString pattern = pieces.join(QStringLiteral(".*"));
                m_Patterns.append(QRegularExpression(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z"),
                                                     QRegularExpression::DotMatchesEverythingOption));
            }
            m_Texts.insert(t, true);
        }
    }

    bool Knows(const QString &Text) const
    {
        const QString t = Plain(Text);
        if (m_Texts.contains(t))
            return true;
        for (const QRegularExpression &re : m_Patterns)
            if (re.match(t).hasMatch())
                return true;
        return false;
    }

    // A caption as it reads: without its mnemonic marks.
    static QString Plain(QString Text)
    {
        // Doubled marks are parked as \x01 while single ones are removed: "Save && &Close" becomes
        // "Save & Close".
        Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        Text.remove(QLatin1Char('&'));
        Text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        return Text;
    }

private:
    QHash<QString, bool> m_Texts;
    QList<QRegularExpression> m_Patterns;
};

}  // namespace kt
