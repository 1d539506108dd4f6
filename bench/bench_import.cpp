// Speed of the two candidate imports: the direct import of 5,000 pupils
// selected from a records folder of 20,000 (copy, selection, work tables,
// completion, the new candidates file with its index, the swap), and the
// archive import of 5,000 pupils after 1,000 present candidates (unpacking,
// selection, staging, completion, index, swap).
#include "quietui.h"
#include "base/globalstore.h"
#include "base/installation.h"
#include "data/schemaregistry.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/userinterface.h"
#include "transfer/recordsimport.h"
#include "transfer/transferdisplays.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Times two ways of importing candidates into a data folder. Each benchmark writes its source
// tables once, then in every round rebuilds the target folder with the clock stopped and times a
// single import call. Environment has to exist first, as it supplies the quiet user interface, the
// displays and the common data folder that the imports use. The tables fit together by number:
// pupils, classes and addresses compute the same ids from the same counters. A round counts only
// if exactly kSelected pupils were imported; otherwise the benchmark stops with an error.
constexpr int kPupils = 20000;
// Has to equal the pupils of level 9 that writePupils makes: 20 classes of 250.
constexpr int kSelected = 5000;
constexpr int kPresent = 1000;
// Used both to pack the archive and in the ini file from which the import takes its password, so
// the two cannot drift apart.
const QString kPassword = QStringLiteral("Bench-Export-16x");

using benchdata::QuietDisplays;
using benchdata::QuietUi;

// Unlike a table that installs itself, this one has to be installed and removed by its user. It
// reports a single mounted medium at the given folder.
class StickTable : public MountTable {
public:
    explicit StickTable(const QString &mount) : mMount(mount) {}
    QList<MountEntry> mounts() const override
    {
        return {MountEntry{QStringLiteral("/dev/sdz1"), mMount, QStringLiteral("vfat"), false, true}};
    }
    // 2 to the power of 34 bytes, 16 GiB, whatever path is asked for.
    quint64 freeBytes(const QString &) const override { return quint64(1) << 34; }

private:
    QString mMount;
};

dbf::Structure pupilStructure(bool archive)
{
    dbf::Structure s = {
        {QStringLiteral("MERKER"), 'C', 1, 0},     {QStringLiteral("DATEI"), 'C', 1, 0},
        {QStringLiteral("ESTAT_ID"), 'N', 16, 0},  {QStringLiteral("BARCODE"), 'C', 8, 0},
        {QStringLiteral("KLASSE"), 'C', 14, 0},    {QStringLiteral("KL_NR"), 'N', 2, 0},
        {QStringLiteral("ID_KLASSE"), 'N', 8, 0},  {QStringLiteral("SCHULART"), 'C', 1, 0},
        {QStringLiteral("ZUNAME_S"), 'C', 30, 0},  {QStringLiteral("VORNAME_S"), 'C', 30, 0},
        {QStringLiteral("GESCHLECHT"), 'C', 1, 0}, {QStringLiteral("SEX"), 'N', 1, 0},
        {QStringLiteral("GEB_DATUM"), 'D', 8, 0},  {QStringLiteral("GEBURTSTAG"), 'C', 10, 0},
        {QStringLiteral("RELUNT_ID"), 'N', 8, 0},  {QStringLiteral("RELUNTER"), 'C', 8, 0},
        {QStringLiteral("PROFIL_ID"), 'N', 8, 0},  {QStringLiteral("WAHL_PR"), 'N', 2, 0},
        {QStringLiteral("GMS_ELT_N"), 'N', 2, 0},  {QStringLiteral("HERKUNF_ID"), 'N', 8, 0},
        {QStringLiteral("ADRESSE_ID"), 'N', 16, 0}, {QStringLiteral("EMAIL_S"), 'C', 100, 0},
    };
    // The archive is packed from dbf and cdx files only, so its pupil table has no memo field that
    // would need a further file.
    if (!archive)
        s.append({QStringLiteral("BEMERKUNG"), 'M', 10, 0});
    return s;
}

// Class i: 20 classes of level 9 of the Hauptschule, the others level 8.
void writeClasses(const QString &path, int classes)
{
    dbf::TableFile::create(path, data::klassenSchema().structure());
    dbf::DBSERVER server(path, false);
    for (int i = 0; i < classes; ++i) {
        if (!server.APPEND())
            throw std::runtime_error("APPEND refused");
        // Id and name have to match what writePupils stores for the same class: class 0 is 100 and
        // K000, class 19 is 119 and K019.
        server.FIELDPUT(QStringLiteral("ID_KLASSE"), 100 + i);
        server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("K%1").arg(i, 3, 10, QChar('0')));
        server.FIELDPUT(QStringLiteral("STUFE"), i < 20 ? 9 : 8);
        server.FIELDPUT(QStringLiteral("ART"), QStringLiteral("2"));
        server.FIELDPUT(QStringLiteral("KL_LEHRER1"), QStringLiteral("Lehrkraft %1").arg(i));
    }
    server.CLOSE();
}

// count pupils, 250 per class; the first 5,000 are in level 9 with the exam wish.
void writePupils(const QString &path, int count, bool archive)
{
    dbf::TableFile::create(path, pupilStructure(archive));
    dbf::DBSERVER server(path, false);
    for (int i = 0; i < count; ++i) {
        // Whole-number division makes blocks of 250: pupil 4999 is in class 19 and so in level 9,
        // pupil 5000 in class 20 and so in level 8.
        const int klass = i / 250;
        if (!server.APPEND())
            throw std::runtime_error("APPEND refused");
        server.FIELDPUT(QStringLiteral("DATEI"), QStringLiteral("2"));
        server.FIELDPUT(QStringLiteral("ESTAT_ID"), 100000 + i);
        server.FIELDPUT(QStringLiteral("BARCODE"), QStringLiteral("%1").arg(10000 + i, 7, 10, QChar('0')));
        server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("K%1").arg(klass, 3, 10, QChar('0')));
        server.FIELDPUT(QStringLiteral("ID_KLASSE"), 100 + klass);
        server.FIELDPUT(QStringLiteral("KL_NR"), klass < 20 ? 9 : 8);
        server.FIELDPUT(QStringLiteral("SCHULART"), QStringLiteral("2"));
        // Mixes the names so that file order is not name order. 7919 is prime and does not divide
        // count, so each number from 0 to count - 1 comes up once: with 20,000 pupils, i = 1 gives
        // 07919 and i = 3 gives 03757. The largest product, about 158 million, still fits an int.
        server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Schüler-Name %1").arg((i * 7919) % count, 5, 10, QChar('0')));
        server.FIELDPUT(QStringLiteral("VORNAME_S"), QStringLiteral("Vorname %1").arg(i));
        // SEX and GESCHLECHT have to agree: 1 goes with w, 0 with m.
        server.FIELDPUT(QStringLiteral("SEX"), i % 2);
        server.FIELDPUT(QStringLiteral("GESCHLECHT"), i % 2 ? QStringLiteral("w") : QStringLiteral("m"));
        server.FIELDPUT(QStringLiteral("GEBURTSTAG"), QStringLiteral("01.03.2011"));
        server.FIELDPUT(QStringLiteral("RELUNT_ID"), 807);
        server.FIELDPUT(QStringLiteral("PROFIL_ID"), 9793);
        // All pupils get this value, also those of level 8, so in this data it is the class level
        // that sets the 5,000 apart.
        server.FIELDPUT(QStringLiteral("WAHL_PR"), 1);
        // The link to writeAddresses, which gives out the same ids; EMAIL_S stays empty here.
        server.FIELDPUT(QStringLiteral("ADRESSE_ID"), 500000 + i);
    }
    server.CLOSE();
}

void writeAddresses(const QString &path, int count)
{
    dbf::TableFile::create(path, {{QStringLiteral("ADRESSE_ID"), 'N', 16, 0}, {QStringLiteral("EMAIL"), 'C', 100, 0}});
    dbf::DBSERVER server(path, false);
    for (int i = 0; i < count; ++i) {
        if (!server.APPEND())
            throw std::runtime_error("APPEND refused");
        server.FIELDPUT(QStringLiteral("ADRESSE_ID"), 500000 + i);
        server.FIELDPUT(QStringLiteral("EMAIL"), QStringLiteral("p%1@example.org").arg(i));
    }
    server.CLOSE();
}

void touch(const QString &path)
{
    QFile file(path);
    // Opening for writing creates the file or cuts an existing one to zero length; nothing is
    // written, so the index files are empty.
    file.open(QIODevice::WriteOnly);
}

// The office's data folder: count candidates with the production index and a class table.
void writeDataFolder(const QString &folder, int count)
{
    const data::TableSchema &schema = data::qvpwHsSchema();
    const QString path = QDir(folder).filePath(schema.openedName);
    // Runs again before every round, since the import before it has changed the candidates file;
    // each round thus starts from the same records.
    dbf::TableFile::create(path, schema.structure());
    dbf::DBSERVER server(path, false);
    // The tags are created while the table is still empty. The schema needs at least one index
    // file, because first() is called on the list.
    for (const dbf::TagSpec &tag : schema.indexFiles.first().tags)
        server.CREATEORDER(tag.name, QString(), tag.key, tag.unique);
    // Order 0 is the natural record order, so no tag controls the table while records are
    // appended.
    server.SETORDER(0);
    for (int i = 0; i < count; ++i) {
        if (!server.APPEND())
            throw std::runtime_error("APPEND refused");
        // The same class for all, which sets the records already present apart from the imported
        // ones in K000 and following.
        server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
        server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Vorjahr %1").arg(i));
    }
    server.CLOSE();
    writeClasses(QDir(folder).filePath(QStringLiteral("Klassen.dbf")), 1);
}

struct Environment {
    Environment()
    {
        // Has to be set before sharedIniFolder() is asked for its path. The member common is
        // already constructed when this body runs.
        qputenv("QVPRUEF_COMMON_DATA", QFile::encodeName(common.path()));
        static int argc = 1;
        static char name[] = "bench_import";
        static char *argv[] = {name, nullptr};
        // Static, since a process may have only one application object while Environment is made
        // anew for each benchmark call. Qt keeps references to argc and argv, so these are static
        // too.
        static QCoreApplication app(argc, argv);
        UserInterface::install(&ui);
        transfer::TransferDisplays::install(&displays);
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
    }
    ~Environment()
    {
        // Runs before the members are destroyed, so no installed pointer is left to a dead ui or
        // displays object.
        UserInterface::install(nullptr);
        transfer::TransferDisplays::install(nullptr);
    }
    QTemporaryDir common;
    QuietUi ui;
    QuietDisplays displays;
};

void BM_DirectImport(benchmark::State &state)
{
    Environment env;
    QTemporaryDir records, data, machine;
    writePupils(records.filePath(QStringLiteral("BESTAND.dbf")), kPupils, false);
    writeClasses(records.filePath(QStringLiteral("Klassen.dbf")), kPupils / 250);
    writeAddresses(records.filePath(QStringLiteral("Adressen.dbf")), kPupils);
    for (const char *index : {"BESTAND.cdx", "Klassen.cdx", "Adressen.cdx"})
        touch(records.filePath(QString::fromLatin1(index)));
    QDir().mkpath(transfer::sharedIniFolder());
    QFile ini(transfer::sharedIniFolder() + QStringLiteral("QVGlobal.INI"));
    ini.open(QIODevice::WriteOnly);
    // The import call below receives only the data and machine folders; the records folder reaches
    // it through this entry.
    ini.write("[Pfad]\r\nLetzterPfad=" + QFile::encodeName(records.path()) + "\r\n");
    ini.close();
    SETGLOBAL(QStringLiteral("CDATPFAD"), data.path() + QLatin1Char('/'));
    for (auto _ : state) {
        // Rebuilding the target is setup, not import, and is kept out of the measured time.
        state.PauseTiming();
        writeDataFolder(data.path(), 2);
        state.ResumeTiming();
        const transfer::ImportOutcome outcome = transfer::EINLESENSTART1(data.path(), machine.path());
        // The two records already present are not part of the expected count. The break is needed
        // because SkipWithError does not leave the loop by itself.
        if (outcome.kind != transfer::ImportOutcome::Kind::Imported || outcome.count != kSelected) {
            state.SkipWithError(("not imported: " + env.ui.last).toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_DirectImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArchiveImport(benchmark::State &state)
{
    Environment env;
    QTemporaryDir members, data, machine, program, stick;
    // Only 5,000 pupils, so all of them fall into classes 0 to 19 and level 9, and every one is to
    // be selected.
    writePupils(members.filePath(QStringLiteral("QVTRANS.dbf")), kSelected, true);
    writeClasses(members.filePath(QStringLiteral("Klassen.dbf")), kSelected / 250);
    touch(members.filePath(QStringLiteral("QVTRANS.cdx")));
    touch(members.filePath(QStringLiteral("Klassen.cdx")));
    const QString folder = stick.filePath(QStringLiteral("QV-Export/QVZa_RI"));
    QDir().mkpath(folder);
    QProcess zip;
    // Packing from inside the folder lets the members be given by bare file name, so the archive
    // holds no folder paths.
    zip.setWorkingDirectory(members.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), kPassword,
                                      QDir(folder).filePath(QStringLiteral("QVExport_QVZa_RI.zip")),
                                      QStringLiteral("QVTRANS.dbf"), QStringLiteral("QVTRANS.cdx"),
                                      QStringLiteral("Klassen.dbf"), QStringLiteral("Klassen.cdx")});
    // waitForFinished also gives false when zip could not be started or takes more than two
    // minutes. Returning here is possible without cleaning up, because the medium table, the
    // chooser and the program folder are set only further down.
    if (!zip.waitForFinished(120000) || zip.exitCode() != 0) {
        state.SkipWithError("zip failed");
        return;
    }
    QFile ini(program.filePath(QStringLiteral("QVStart.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Installation]\r\nZipPasswortExport=" + kPassword.toLatin1() + "\r\n");
    ini.close();
    installation::setProgramFolder(program.path());
    StickTable mounts(stick.path());
    MountTable::install(&mounts);
    // Takes the first medium offered; value(0) gives an empty string for an empty list instead of
    // failing.
    domain::setMediumChooser([](const QStringList &offered) { return std::optional<QString>(offered.value(0)); });
    SETGLOBAL(QStringLiteral("CDATPFAD"), data.path() + QLatin1Char('/'));
    for (auto _ : state) {
        state.PauseTiming();
        writeDataFolder(data.path(), kPresent);
        state.ResumeTiming();
        const transfer::ImportOutcome outcome = transfer::EINLESENSTART2(false, data.path(), machine.path());
        if (outcome.kind != transfer::ImportOutcome::Kind::Imported || outcome.count != kSelected) {
            state.SkipWithError(("not imported: " + env.ui.last).toStdString().c_str());
            break;
        }
    }
    // Also reached after a break. mounts is a local object, so it has to be uninstalled before the
    // function ends; the chooser and program folder would otherwise carry over into later
    // benchmarks.
    domain::setMediumChooser({});
    MountTable::install(nullptr);
    installation::setProgramFolder(QString());
}
BENCHMARK(BM_ArchiveImport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
