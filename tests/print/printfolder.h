// A temporary data folder for the printout tests, with the shipped
// templates of resources/000/Report as the program folder's, a scripted
// PrintChoices and a ReportOutput that keeps what it was asked to show.
//
// Candidates (record order), class as stored:
//   1 "9a"   Zander, Paul         D oral, profile Technik, DEUJ 2,5  DEUD 2,0  status 1
//   2 "9a"   Özdemir, Aylin        M oral, profile AES 26585, ethics  DEUD 3,0  status 1
//   3 "9"    Ozan, Can            E oral (PENGM1 and PENGM2), AES 210001, no sport
//   4 "9'b"  Müßiggänger-Überschwang-Groß (30 chars), Jörg   D and M oral
//   5 "9a"   Abel, Ben            withdrawn, D oral
//   6 "10 Übergangskl" {$Schulname1}, {$PruefJahr}   no marks
// The production index holds the schema's tags.
#pragma once

#include "base/globalstore.h"
#include "data/classlist.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/report/rpreport.h"
#include "print/printchoices.h"
#include "recordinguserinterface.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace printtest {

// The texts are UTF-8 and are converted when written. Only fields that differ from a blank record
// are listed; anything not named stays as APPEND leaves it.
struct Candidate {
    const char *klasse;
    const char *zuname;
    const char *vorname;
    QList<std::pair<const char *, QVariant>> fields;
};

// Built on the first call and kept until the program ends, so the reference stays valid. The
// position in the list decides the record number: the first entry becomes record 1, which is what
// stored() is asked for.
inline const std::vector<Candidate> &candidates()
{
    static const std::vector<Candidate> list = {
        {"9a", "Zander", "Paul",
         {{"PDEU", true}, {"PROFIL_ID", 9793.0}, {"DEUJ", 2.5}, {"DEUS", 3.0}, {"DEUD", 2.0}, {"MATJ", 3.0}, {"MATS", 4.0},
          {"MATD", 3.5}, {"ENGD", 2.0}, {"HDEUTSCH", "2"}, {"SCHNITT", 2.4}, {"RANGSTATUS", 1.0}, {"BESTANDEN", true},
          {"RELUNT_ID", 1.0}, {"SPO", 2.0}, {"TE", 1.5}, {"D1", 3.0}, {"D2", 2.5}, {"E1", 1.5}, {"M1", 4.5}, {"PRNR", 11.0},
          {"GESCHLECHT", "m"}}},
        {"9a", "Özdemir", "Aylin",
         {{"PMAT", true}, {"PROFIL_ID", 26585.0}, {"DEUJ", 1.5}, {"DEUD", 3.0}, {"MATD", 2.0}, {"SCHNITT", 2.1},
          {"RANGSTATUS", 1.0}, {"RELUNT_ID", 9685.0}, {"ETHJ", 2.0}, {"SPO", 1.0}, {"AES", 2.5}, {"PRNR", 12.0},
          {"GESCHLECHT", "w"}}},
        {"9", "Ozan", "Can",
         {{"PENGM1", true}, {"PENGM2", true}, {"PROFIL_ID", 210001.0}, {"DEUD", 3.0}, {"KEIN_SPO", true},
          {"SPO", 1.0}, {"RELUNT_ID", 1.0}, {"RELJ", 2.0}, {"AES", 1.5}, {"RANGSTATUS", 2.0}, {"SCHNITT", 4.2},
          {"PRNR", 13.0}, {"GESCHLECHT", "m"}}},
        {"9'b", "Müßiggänger-Überschwang-Groß", "Jörg",
         {{"PDEU", true}, {"PMAT", true}, {"DEUJ", 4.0}, {"DEUS", 5.0}, {"MATJ", 3.5}, {"MATS", 4.5}, {"DEUD", 4.0},
          {"RELUNT_ID", 1.0}, {"RELJ", 3.0}, {"SPO", 3.0}, {"PRNR", 14.0}, {"GESCHLECHT", "m"}}},
        {"9a", "Abel", "Ben",
         {{"RUECKTRITT", true}, {"PDEU", true}, {"DEUD", 2.0}, {"RANGSTATUS", 4.0}, {"RELUNT_ID", 1.0}, {"PRNR", 15.0},
          {"GESCHLECHT", "m"}}},
        {"10 Übergangskl", "{$Schulname1}", "{$PruefJahr}", {{"PRNR", 16.0}, {"GESCHLECHT", "w"}}},
    };
    return list;
}

// Scripted answers of the choice dialogs; an empty optional cancels.
class ScriptedChoices final : public print::PrintChoices {
public:
    // Registers itself as the dialogs' answering side and deregisters in the destructor, so the
    // object has to live as long as the code under test may ask.
    ScriptedChoices() { install(this); }
    ~ScriptedChoices() override { install(nullptr); }

    std::optional<QString> classAnswer = QStringLiteral("ALLE");
    // Empty by default, unlike the other answers: a test that reaches the subject dialog without
    // setting this gets a cancelled dialog.
    std::optional<std::pair<int, QString>> subjectAnswer;
    std::optional<QString> returnDate = QStringLiteral("15.06.2026");
    std::optional<QString> coreSubject = QStringLiteral("1");
    QStringList asked;  // "class", "subject N", "date", "core" in order
    QStringList lastClassList;
    QList<print::ChoiceOwner> owners;

    std::optional<QString> chooseClass(const QStringList &classList, print::ChoiceOwner owner) override
    {
        // The question is noted before the answer is returned, so a cancelled dialog also shows up
        // in asked.
        asked << QStringLiteral("class");
        lastClassList = classList;
        owners << owner;
        return classAnswer;
    }
    std::optional<std::pair<int, QString>> chooseSubject(int kind, print::ChoiceOwner owner) override
    {
        // The kind becomes part of the entry, so a request with kind 2 is kept as "subject 2" and
        // tests can tell the dialogs apart.
        asked << QStringLiteral("subject %1").arg(kind);
        owners << owner;
        return subjectAnswer;
    }
    std::optional<QString> askReturnDate() override
    {
        asked << QStringLiteral("date");
        return returnDate;
    }
    std::optional<QString> chooseCoreSubject() override
    {
        asked << QStringLiteral("core");
        return coreSubject;
    }
};

// Keeps what the preview would have shown.
class RecordingOutput final : public report::ReportOutput {
public:
    RecordingOutput() { install(this); }
    ~RecordingOutput() override { install(nullptr); }
    const report::TextMeasurer &measurer() const override
    {
        // Uses the fixed-width measurer unless a test sets realMeasurer, so layouts don't depend
        // on the installed fonts by default. The pointer is not owned; what it points to must
        // outlive its use here.
        return realMeasurer ? *realMeasurer : static_cast<const report::TextMeasurer &>(mFixed);
    }
    double defaultPaperWidthInches() const override { return paperInches; }
    void preview(const report::DisplayList &pages, const report::PreviewRequest &request) override
    {
        // The pages are stored before the callback runs, so onPreview already finds them as the
        // last entry of previews. Nothing is shown and nothing waits for a user.
        previews.append({pages, request});
        if (onPreview)
            onPreview(pages, request);
    }

    // A4 width in inches: 210 mm / 25.4 = about 8.27.
    double paperInches = 210.0 / 25.4;
    const report::TextMeasurer *realMeasurer = nullptr;
    QList<std::pair<report::DisplayList, report::PreviewRequest>> previews;
    std::function<void(const report::DisplayList &, const report::PreviewRequest &)> onPreview;

private:
    report::FixedWidthMeasurer mFixed;
};

// Replaces the candidates file in the folder with the given list. It returns void because the
// ASSERT macros need that; a failed one leaves only this function.
inline void writeCandidates(const QString &folder, const std::vector<Candidate> &list)
{
    const QString file = folder + QStringLiteral("/QVPW_HS.dbf");
    ASSERT_FALSE(dbf::TableFile::recreate(file, data::qvpwHsSchema().structure()).failed());
    dbf::DBSERVER server(file);
    ASSERT_TRUE(server.USED());
    for (const Candidate &c : list) {
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("KLASSE", QString::fromUtf8(c.klasse));
        server.FIELDPUT("ZUNAME_S", QString::fromUtf8(c.zuname));
        server.FIELDPUT("VORNAME_S", QString::fromUtf8(c.vorname));
        for (const auto &[name, value] : c.fields)
            server.FIELDPUT(QString::fromLatin1(name), value);
    }
    // The tags are created after the records are in place, so each is built over the complete
    // list. Only the schema's first index file is used.
    for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.first().tags)
        ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key));
    // Closed explicitly so that a failure on closing is reported here, before a test opens the
    // file itself.
    ASSERT_TRUE(server.CLOSE());
}

class PrintFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        QDir(mDir.path()).mkpath(QStringLiteral("Report"));
        // folder() ends with a slash, so the report path can be formed by appending "Report/"
        // directly.
        SETGLOBAL(QStringLiteral("CDATPFAD"), folder());
        SETGLOBAL(QStringLiteral("CREPPFAD"), folder() + QStringLiteral("Report/"));
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
        SETGLOBAL(QStringLiteral("CPRUEFJAHR"), QStringLiteral("2026"));
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("1"));
        writeCandidates(mDir.path(), candidates());
        // The local file object closes at the end of SetUp, and only then is the text sure to be
        // on disk for the tests.
        QFile ini(mDir.filePath(QStringLiteral("QVPW_HS.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Written as Latin-1, one byte for each umlaut, with Windows line ends.
        ini.write(QStringLiteral("[Setup]\r\nSchulname1=Werkrealschule am Zürichsee-Ufer\r\nSchulname2=Stuttgart-Möhringen\r\n")
                      .toLatin1());
    }
    // Empties the three path globals, which outlive the fixture and would otherwise still name a
    // deleted folder. The exam year and the sort setting stay, and the next SetUp sets them again.
    void TearDown() override
    {
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
        SETGLOBAL(QStringLiteral("CREPPFAD"), QString());
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QString());
    }

    QString folder() const { return mDir.path() + QLatin1Char('/'); }
    QString candidatesFile() const { return mDir.filePath(QStringLiteral("QVPW_HS.dbf")); }
    QByteArray candidatesHash() const
    {
        QFile f(candidatesFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // Opens the table anew for each call, so the value comes from the file and not from a server
    // the tested code still has open. Record numbers start at 1.
    QVariant stored(quint32 recno, const QString &field) const
    {
        dbf::DBSERVER server(candidatesFile());
        server.GOTO(recno);
        return server.FIELDGET(field);
    }

    // Declared first and therefore destroyed last: the output, the choices and the user interface
    // are gone before the folder is deleted.
    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    ScriptedChoices mChoices;
    RecordingOutput mOutput;
};

// The surnames of records, trimmed, in order.
inline QStringList surnames(const std::vector<report::Record> &records)
{
    QStringList out;
    for (const report::Record &r : records)
        out << r.value(QStringLiteral("ZUNAME_S")).toString().trimmed();
    return out;
}

} // namespace printtest
