// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace
{

// %1…%99 and %n, each as often as it stands: a translation that drops or adds one breaks arg().
QStringList placeholders(const QString &text)
{
    QStringList found;
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    for (auto match = placeholder.globalMatch(text); match.hasNext();)
        found << match.next().captured();
    // Sorted, so that a translation may change the order: "%2 of %1" and "%1: %2" both give %1,
    // %2.
    found.sort();
    return found;
}

// One text of the .ts file. type is its translation element's attribute, empty when there is none;
// translations holds one entry, or one for each plural form, and stays empty for an empty
// translation.
struct Message {
    QString context;
    QString source;
    QString type;
    QStringList translations;
};

// Walks the file token by token. A context's name comes before its messages, so it is kept and
// copied into each; source and translation fill the message begun last. error is touched only when
// the XML is broken, and the messages read so far are still returned.
QList<Message> readMessages(QIODevice *file, QString &error)
{
    QList<Message> messages;
    QXmlStreamReader reader(file);
    QString context;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("name")) {
            context = reader.readElementText();
        } else if (reader.name() == QLatin1String("message")) {
            messages.append({ context, QString(), QString(), QStringList() });
        } else if (reader.name() == QLatin1String("source")) {
            messages.last().source = reader.readElementText();
        } else if (reader.name() == QLatin1String("translation")) {
            // The attribute has to be read first, since readNext() leaves the start element.
            messages.last().type = reader.attributes().value(QLatin1String("type")).toString();
            // Plural translations have only white space here; their texts come from the
            // numerusform branch.
            if (reader.readNext() == QXmlStreamReader::Characters && !reader.isWhitespace())
                messages.last().translations << reader.text().toString();
        } else if (reader.name() == QLatin1String("numerusform")) {
            // An empty plural form is added as an empty string, which the test then finds.
            messages.last().translations << reader.readElementText();
        }
    }
    if (reader.hasError())
        error = reader.errorString();
    return messages;
}

} // namespace

// Every language's .ts, brought up to date from the sources into a copy as update_translations
// does: every text a person sees has a finished translation, with the placeholders of its source.
class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
};

void tst_Translations::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("file");
    const QDir folder(QStringLiteral(ZELTRA_SOURCE_DIR "/translations"));
    for (const QString &file : folder.entryList({ QStringLiteral("*.ts") }))
        QTest::newRow(qPrintable(file)) << folder.filePath(file);
    // Fails when the folder is wrong or empty, where the loop would add no rows at all.
    QVERIFY(folder.exists(QStringLiteral("zelto-tool_de.ts")));
}

void tst_Translations::everyTextIsTranslated()
{
    QFETCH(QString, file);
    const QTemporaryDir folder;
    const QString updated = folder.filePath(QFileInfo(file).fileName());
    QVERIFY(QFile::copy(file, updated));
    // QFile::copy() carries the permissions over, so the copy of a read-only file could not be
    // updated without this.
    QFile::setPermissions(updated, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(ZELTRA_SOURCE_DIR));
    // New texts come into the copy as unfinished, and -no-obsolete drops those no longer in the
    // sources, so the copy holds just what is in use.
    lupdate.start(QStringLiteral(ZELTRA_LUPDATE),
                  { QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
                    QStringLiteral("src"), QStringLiteral("-ts"), updated });
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAllStandardError().constData());

    QFile ts(updated);
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QString error;
    const QList<Message> messages = readMessages(&ts, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Guards against a pass for nothing: without messages the loop below finds no problems.
    QVERIFY(messages.size() > 100);
    QStringList problems;
    for (const Message &message : messages) {
        const QString where = message.context + QStringLiteral(": \"") + message.source + QLatin1Char('"');
        if (message.type == QLatin1String("unfinished") || message.translations.isEmpty()
            || message.translations.contains(QString())) {
            problems << QStringLiteral("no finished translation of ") + where;
            continue;
        }
        for (const QString &translation : message.translations) {
            if (placeholders(translation) != placeholders(message.source))
                problems << QStringLiteral("other placeholders in \"%1\", the translation of %2")
                                .arg(translation, where);
        }
    }
    // The problems are gathered over all messages, so that one run names every text to be done.
    QVERIFY2(problems.isEmpty(),
             qPrintable(QStringLiteral("\n") + problems.join(QLatin1Char('\n'))
                        + QStringLiteral("\nRun the update_translations target and "
                                         "translate the new texts in ")
                        + file));
}

QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_translations.moc"
