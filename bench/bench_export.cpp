// The certificate export of 5,000 candidates: both tables with their
// indexes and memo file, the archive packed with the password and read
// back, and the copy onto a (folder standing in for a) stick.
#include "quietui.h"
#include "candidatestable.h"

#include "base/installation.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "platform/system/userinterface.h"
#include "transfer/exportqvzeugnis.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Answers every question with Yes and shows nothing.
// Installed while it lives.
class QuietYes : public benchdata::QuietUi {
public:
    QuietYes() { install(this); }
    ~QuietYes() override { install(nullptr); }
};

class Stick : public MountTable {
public:
    explicit Stick(const QString &mount) : mMount(mount) { install(this); }
    ~Stick() override { install(nullptr); }
    QList<MountEntry> mounts() const override
    {
        return {MountEntry{QStringLiteral("/dev/sdz1"), mMount, QStringLiteral("vfat"), false, true}};
    }
    quint64 freeBytes(const QString &) const override { return quint64(1) << 40; }

private:
    QString mMount;
};

// A data folder of 5,000 candidates of the three school types.
struct Folders {
    QTemporaryDir dir;
    QString data, machine, program, stick;
    Folders();
};

Folders::Folders()
{
    data = dir.filePath(QStringLiteral("Daten"));
    machine = dir.filePath(QStringLiteral("Rechner"));
    program = dir.filePath(QStringLiteral("Programm"));
    stick = dir.filePath(QStringLiteral("STICK"));
    for (const QString &folder : {data, machine, program, stick})
        QDir().mkpath(folder);
    benchdata::createCandidates(data, 5000);
    {
        dbf::DBSERVER candidates(benchdata::candidatesPath(data), false);
        int i = 0;
        for (bool ok = candidates.GOTOP(); ok && !candidates.ISEOF(); ok = candidates.SKIP(), ++i) {
            candidates.FIELDPUT(QStringLiteral("SCHULART"), QString::number("237"[i % 3] - '0'));
            for (const char *mark : {"HDEUTSCH", "HMATHE", "HENGLISCH", "HGES", "HBIO", "HSPO"})
                candidates.FIELDPUT(QString::fromLatin1(mark), QString::number(1 + i % 6));
            candidates.FIELDPUT(QStringLiteral("DUGL"), 1.0 + double(i % 50) / 10.0);
        }
        candidates.CLOSE();
    }
    QFile ini(program + QStringLiteral("/QVStart.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Installation]\r\nZipPasswortExport=Bench-Export-16x\r\n");
    ini.close();
}

void BM_ExportOf5000Candidates(benchmark::State &state)
{
    Folders folders;
    const QString &data = folders.data, &machine = folders.machine, &stick = folders.stick;
    installation::setProgramFolder(folders.program);
    Stick mounts(stick);
    QuietYes ui;
    domain::setMediumChooser([stick](const QStringList &) { return std::optional<QString>(stick); });
    for (auto _ : state) {
        if (transfer::EXPORT_QVZEUGNIS(data, machine) != transfer::ExportOutcome::Copied)
            state.SkipWithError(qPrintable(ui.last));
    }
    domain::setMediumChooser({});
    installation::setProgramFolder(QString());
}
BENCHMARK(BM_ExportOf5000Candidates)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two tables alone, for telling the table work from the archive's.
void BM_ExportTablesOf5000Candidates(benchmark::State &state)
{
    Folders folders;
    const QString exportFolder = folders.machine + QStringLiteral("/Export");
    QDir().mkpath(exportFolder);
    for (auto _ : state) {
        if (const std::optional<QString> reason = transfer::writeExportTables(folders.data, exportFolder))
            state.SkipWithError(qPrintable(*reason));
    }
}
BENCHMARK(BM_ExportTablesOf5000Candidates)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
