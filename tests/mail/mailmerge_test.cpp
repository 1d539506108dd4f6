/*
 * Checks the way from a control file with candidate data and a letter in the texts folder to a
 * finished serial letter. The fixture writes both inputs, and run calls WINWORD with a fixed time
 * so that the names of the results can be foretold. RecordingOpener takes the place of the word
 * processor and notes which file it was given, while RecordingUserInterface collects the messages.
 * The letters themselves are read back with python-docx.
 */
#include "mail/mailmerge.h"

#include "domain/documentopener.h"
#include "domain/mergedata.h"
#include "platform/office/docxmerge.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// googletest finds this function through the namespace of QString, which is the global one. Inside
// the unnamed namespace below it would not be found, and failed comparisons would not print as
// readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

// Installs itself as the document opener for as long as it lives and leaves none installed
// afterwards. Two of them must not overlap, since the end of one would also remove the other.
class RecordingOpener : public DocumentOpener {
public:
    RecordingOpener() { install(this); }
    ~RecordingOpener() override { install(nullptr); }
    bool open(const QString &path) override
    {
        // The path is noted even when opening is set to fail, so a test can still find the file.
        opened << path;
        return works;
    }
    QStringList opened;
    bool works = true;
};

// Returns the number of sections, a blank and the non-empty paragraphs joined by bars. Error
// output is appended, so a Python problem appears in the failed comparison and not as an empty
// text.
QString documentText(const QString &path)
{
    QProcess p;
    p.start(qEnvironmentVariable("QVPRUEF_PYTHON", QStringLiteral("/usr/bin/python3")),
            {QStringLiteral("-c"), QStringLiteral("import docx, sys; d = docx.Document(sys.argv[1]); "
                                                  "print(len(d.sections), '|'.join(p.text for p in d.paragraphs if p.text))"),
             path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

QString shown(const RecordingUserInterface &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.kind + u'|' + m.title + u'|' + m.text;
    return list.join(QStringLiteral(" // "));
}

} // namespace

class MailMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        QDir(mDir.path()).mkpath(QStringLiteral("Texte"));
        QDir(mDir.path()).mkpath(QStringLiteral("User_x"));
        mTexts = mDir.filePath(QStringLiteral("Texte")) + u'/';
        mUser = mDir.filePath(QStringLiteral("User_x")) + u'/';
        mData = mUser + QStringLiteral("QVText.doc");
        QFile data(mData);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        // Windows-1252, a quote doubled, a memo line break inside quotes.
        data.write("VORNAME_S;ZUNAME_S;PRNR;BEMERKUNG\r\n"
                   "\"Anna\";\"M\xfcller\";12,0;\"sagt \"\"hallo\"\"\"\r\n"
                   "\"Ben\";\"Bauer\";3,0;\"Zeile 1\r\nZeile 2\"\r\n");
        // Closed so that the data is on disk before the merge reads it.
        data.close();
        // A letter with a field per data column: the field list document.
        ASSERT_TRUE(office::writeFieldListDocument({{"Vorname_S", "ZUNAME_S", "prnr", "BEMERKUNG"}, {}},
                                                   mTexts + QStringLiteral("Brief.docx"))
                        .ok);
        // The content is that of a .docx. When "alt.doc" is later refused as the old format, the
        // decision rests on the file name.
        QFile::copy(mTexts + QStringLiteral("Brief.docx"), mTexts + QStringLiteral("alt.doc"));
    }
    QString run(const QString &name, const QString &caption = QString())
    {
        // 15 June 2026, 09:30:00 becomes 20260615_093000 in the name of the result.
        return mail::WINWORD(name, caption, mData, mTexts, mUser, QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
    }
    QTemporaryDir mDir;
    QString mTexts, mUser, mData;
    RecordingUserInterface mUi;
    RecordingOpener mOpener;
};

TEST_F(MailMerge, ControlFileReadsBackAsWritten)
{
    domain::ControlFileData data;
    ASSERT_TRUE(domain::readControlFile(mData, data));
    EXPECT_EQ(data.fields, (QStringList{"VORNAME_S", "ZUNAME_S", "PRNR", "BEMERKUNG"}));
    // Two records, although the data has a third line break: the one inside the quotes belongs to
    // the memo text. Numbers stay text with their decimal comma.
    ASSERT_EQ(data.records.size(), 2);
    EXPECT_EQ(data.records[0], (QStringList{"Anna", "Müller", "12,0", "sagt \"hallo\""}));
    EXPECT_EQ(data.records[1], (QStringList{"Ben", "Bauer", "3,0", "Zeile 1\r\nZeile 2"}));
    QString error;
    // A missing file is reported by the return value and an error text.
    EXPECT_FALSE(domain::readControlFile(mUser + QStringLiteral("fehlt.doc"), data, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(MailMerge, ExistingDocumentIsFilledIntoANewFileEveryRun)
{
    // The name differs in case from the file on disk and still finds it, also where the file
    // system tells the two apart.
    const QString first = run(QStringLiteral("brief.DOCX"));
    EXPECT_EQ(first, mUser + QStringLiteral("Serienbrief_20260615_093000.docx"));
    EXPECT_EQ(mOpener.opened, QStringList{first});
    // The leading 2 counts the sections, one for each record, and the text of the letter is
    // repeated with the values of Anna and then Ben. The line break in the memo stays a line break
    // within its paragraph.
    const QString letters =
        QStringLiteral("2 Neues Seriendruck-Dokument|Vorname_S: Anna|ZUNAME_S: Müller|prnr: 12,0|BEMERKUNG: sagt "
                       "\"hallo\"|Neues Seriendruck-Dokument|Vorname_S: Ben|ZUNAME_S: Bauer|prnr: 3,0|BEMERKUNG: "
                       "Zeile 1\nZeile 2");
    EXPECT_EQ(documentText(first), letters);
    EXPECT_TRUE(shown(mUi).isEmpty()) << qPrintable(shown(mUi));
    const QString second = run(QStringLiteral("Brief.docx"));
    // The second run has the same time stamp, so it gets "_2" and does not overwrite the first
    // result.
    EXPECT_EQ(second, mUser + QStringLiteral("Serienbrief_20260615_093000_2.docx"));
    EXPECT_EQ(documentText(second), letters);
}

TEST_F(MailMerge, ReservedNamesAndRefusals)
{
    const QString info = QStringLiteral("information|Info|Es wird nun ein leeres Seriendruck-Dokument erzeugt");
    // The message is compared by its beginning, so a case can stop before the part that depends on
    // the temporary path. An empty name and the two "neu" names announce the new document, while
    // "Leer" creates one without a word.
    struct Case {
        QString name;
        bool opens;
        QString message;
    } cases[] = {
        {QString(), true, info},
        {QStringLiteral("neu.docx"), true, info},
        {QStringLiteral("NEU.DOC"), true, info},
        {QStringLiteral("Leer"), true, QString()},
        {QStringLiteral("alt.doc"), false, QStringLiteral("information|Info|Das Dokument ALT.DOC liegt im alten Format")},
        {QStringLiteral("fehlt.docx"), false,
         QStringLiteral("information|Info|Die Datei FEHLT.DOCX wurde im Verzeichnis\r\n") + mTexts +
             QStringLiteral("\r\nnicht gefunden!")},
        {QStringLiteral("../User_x/QVText.doc"), false,
         QStringLiteral("information|Info|Die Datei ../USER_X/QVTEXT.DOC liegt nicht im Texte-Verzeichnis")},
        {mTexts + QStringLiteral("Brief.docx"), false, QStringLiteral("information|Info|Die Datei ")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name.toStdString());
        // The recorders belong to the fixture and last through the loop, so they are emptied
        // before each case.
        mUi.messages.clear();
        mOpener.opened.clear();
        const QString path = run(k.name);
        EXPECT_EQ(!path.isEmpty(), k.opens);
        EXPECT_EQ(mOpener.opened.size(), k.opens ? 1 : 0);
        EXPECT_TRUE(shown(mUi).startsWith(k.message)) << qPrintable(shown(mUi));
        // Each text starts with an empty one, so a case without a message needs this check of its
        // own.
        if (k.message.isEmpty()) {
            EXPECT_TRUE(shown(mUi).isEmpty());
        }
    }
    // Nothing but the results and the data file in the per-user folder.
    for (const QString &f : QDir(mUser).entryList(QDir::Files)) {
        // Refused and successful cases have both run by now, so a temporary file left behind by
        // either would show up here.
        EXPECT_TRUE(f == QLatin1String("QVText.doc") ||
                    (f.startsWith(QLatin1String("Serienbrief_")) && f.endsWith(QLatin1String(".docx"))))
            << qPrintable(f);
    }
}

TEST_F(MailMerge, NoWordProcessorIsReported)
{
    mOpener.works = false;
    EXPECT_TRUE(run(QStringLiteral("Brief.docx")).isEmpty());
    // The opener was tried once. The path it received is needed below, so the test ends here if
    // there is none.
    ASSERT_EQ(mOpener.opened.size(), 1);
    // Where the letters lie, so the user can open them by other means.
    EXPECT_EQ(shown(mUi), QStringLiteral("error|Fehler|Textverarbeitung konnte nicht gestartet werden!\r\n\r\n"
                                         "Die Datei wurde gespeichert unter:\r\n")
                              + mOpener.opened.first());
    // The failed start does not remove the finished letters.
    EXPECT_TRUE(QFileInfo::exists(mOpener.opened.first()));
}
