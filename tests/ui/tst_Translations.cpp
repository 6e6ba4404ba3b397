// The translation files against the sources, and the choice of translation by locale.
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "tests/ui/TranslationTable.h"
#include "platform/Errors.h"
#include "platform/Translation.h"

namespace {

// The KELVANE_ macros passed here are narrow strings; reading them as UTF-8 keeps a path with
// accented letters intact.
QString Setting(const char *Value)
{
    return QString::fromUtf8(Value);
}

// Finds the translators as children of the application object; one with another parent would stay
// installed. findChildren returns a list of its own, so deleting the children does not disturb the
// loop.
void RemoveTranslators()
{
    for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

}  // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    // lupdate over the sources, run on a copy of the .ts file: a text of the sources
    // that the file lacks comes in unfinished, and so does one left untranslated.
    void everyTextOfTheSourcesIsTranslated()
    {
        // lupdate writes into the file named after -ts, so it gets a copy; the folder and the copy
        // go when dir leaves the scope.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("check.ts"));
        QVERIFY(QFile::copy(Setting(KELVANE_TS_FILE), copy));
        // QFile::copy carries the permissions over, and from a read-only source tree lupdate would
        // get a copy it cannot write.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QStringList args{QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-extensions"),
                         QStringLiteral("cpp,h")};
        // One macro carries all the folders: "a||b" gives the two arguments a and b, as empty
        // parts are dropped.
        args += Setting(KELVANE_TEXT_FOLDERS).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        args << QStringLiteral("-ts") << copy;
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(Setting(KELVANE_LUPDATE), args);
        // False after two minutes, and also when the program could not be started.
        QVERIFY(lupdate.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(lupdate.readAll());
        // An exit code means something only after a normal exit, so both are checked; the merged
        // output tells why it failed.
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, qPrintable(output));

        QString error;
        const QList<kt::TTsMessage> messages = kt::ReadTsFile(copy, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Without this an empty list would pass, as the loop below would find nothing missing.
        QVERIFY(!messages.isEmpty());
        QStringList missing;
        // An entry of any other type, such as one lupdate marks as vanished from the sources,
        // passes even with an empty translation.
        for (const kt::TTsMessage &m : messages)
            if (m.Type == QLatin1String("unfinished") || (m.Type.isEmpty() && m.Translation.isEmpty()))
                missing << m.Context + QStringLiteral(": \"") + m.Source + QLatin1Char('"');
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not translated in the .ts (build the kelvane_lupdate target, then "
                                           "translate):\n  ") +
                            missing.join(QStringLiteral("\n  "))));
    }

    // An error's fixed text is translated where the window shows it; what() keeps the
    // source text, and a message given whole shows as it is.
    void errorsShowTheirFixedTextTranslated()
    {
        // A failed QCOMPARE returns from the function at once; the guard still runs then, so the
        // translator does not reach the next test.
        auto cleanup = qScopeGuard([] { RemoveTranslators(); });
        QVERIFY(InstallTranslation(QLocale(QStringLiteral("en_GB")), {Setting(KELVANE_QM_DIR)}));
        // The first argument holds a "%2" of its own and a byte that is not valid UTF-8. Neither
        // may change: the "%2" must not be filled with "Permission denied", and the byte must
        // survive the way through the translation.
        const Exception fixed(
            TErrorText(QT_TRANSLATE_NOOP("Exception", "TMP3FileList.SaveToHTMFile(): Unable to save to %1: %2"),
                       {"/tmp/%2 \xE9.html", "Permission denied"}));
        QCOMPARE(std::string(fixed.what()),
                 std::string("TMP3FileList.SaveToHTMFile(): Unable to save to /tmp/%2 \xE9.html: Permission denied"));
        QCOMPARE(ShownErrorText(fixed), std::string("Unable to save the page to /tmp/%2 \xE9.html: Permission denied"));
        // Neither of these two has a fixed text with arguments, so the message comes back
        // unchanged although a translator is installed.
        QCOMPARE(ShownErrorText(Exception("TMP3FileList: as it stands")), std::string("TMP3FileList: as it stands"));
        QCOMPARE(ShownErrorText(std::runtime_error("plain")), std::string("plain"));
    }

    // Each row runs the test function of the same name once; "english" is both the expected return
    // value and the choice of the expected text.
    void translationFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("english");
        QTest::newRow("C: the texts as written") << QStringLiteral("C") << false;
        QTest::newRow("en_US") << QStringLiteral("en_US") << true;
        QTest::newRow("en_GB") << QStringLiteral("en_GB") << true;
        QTest::newRow("no translation for de_DE") << QStringLiteral("de_DE") << false;
    }

    void translationFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(bool, english);
        auto cleanup = qScopeGuard([] { RemoveTranslators(); });
        // The first folder does not exist, so the search has to go on to the second one to find a
        // translation.
        QCOMPARE(InstallTranslation(QLocale(locale), {QStringLiteral("/nonexistent"), Setting(KELVANE_QM_DIR)}),
                 english);
        // With no translator installed, translate() returns the source text, which is Italian
        // here.
        const QString shown = QCoreApplication::translate("TReqPrint", "Ordine di Stampa");
        QCOMPARE(shown, english ? QStringLiteral("Print order") : QStringLiteral("Ordine di Stampa"));
    }

    // The program's own choice: a language without a translation, and the C locale, get
    // the English texts; the source texts are no language anyone reads.
    void theProgramFallsBackToEnglish_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << QStringLiteral("C");
        QTest::newRow("de_DE") << QStringLiteral("de_DE");
        QTest::newRow("en_GB") << QStringLiteral("en_GB");
    }

    void theProgramFallsBackToEnglish()
    {
        QFETCH(QString, locale);
        auto cleanup = qScopeGuard([] { RemoveTranslators(); });
        // The rows need no column for the result: all three locales must end with the same texts.
        InstallUserTranslation(QLocale(locale), {Setting(KELVANE_QM_DIR)});
        // Each expected text differs from its source text, so a translation that was not installed
        // cannot pass unnoticed.
        QCOMPARE(QCoreApplication::translate("TFindForm", "FindForm"), QStringLiteral("Find"));
        QCOMPARE(QCoreApplication::translate("TListModel", "Bps"), QStringLiteral("kbit/s"));
        QCOMPARE(QCoreApplication::translate("TListModel", "Length"), QStringLiteral("Size"));
        QCOMPARE(QCoreApplication::translate("TReqPrint", "Impostazioni"), QStringLiteral("Printer settings"));
    }
};

// Makes a QCoreApplication, which the translators need, and no GUI application, so the tests run
// without a display.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_Translations.moc"
