// Backup and restore of a data folder of 5,000 candidates (the candidates
// file with its index and memo files, about 11 MB with the other files):
// packed, verified and put in place; unpacked into staging, checked and
// swapped.
#include "candidatestable.h"

#include "maintenance/services/backup.h"
#include "maintenance/services/backuplayout.h"
#include "maintenance/services/restoreswap.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The backup asks for it through the services and restoreInto receives it directly, so both sides
// have to use this one constant.
const QByteArray kPassword = "Ab3$xYz";

// A temporary root with the data folder, the backup medium and the per-machine folder side by
// side. The directory is deleted with the object, so the object must outlive whatever works in it.
struct Folder {
    QTemporaryDir dir;
    QString data;
    QString medium;
    QString perMachine;
    Folder()
    {
        data = dir.filePath(QStringLiteral("Daten"));
        medium = dir.filePath(QStringLiteral("STICK"));
        perMachine = dir.filePath(QStringLiteral("Rechner"));
        QDir().mkpath(data);
        QDir().mkpath(medium);
        QDir().mkpath(perMachine);
        benchdata::createCandidates(data, 5000);
        // Templates, letters and certificates of the subfolders.
        for (int i = 0; i < 40; ++i) {
            // Forty files of 40,000 bytes add 1.6 MB in a subfolder. Each repeats a single letter,
            // a to z and then a to n, so they compress far better than real letters would.
            QFile f(data + QStringLiteral("/Texte/Vorlage%1.rtf").arg(i));
            QDir().mkpath(data + QStringLiteral("/Texte"));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(40000, char('a' + i % 26)));
        }
    }
    // Walks the subfolders too, so the templates under Texte count towards the reported size.
    qint64 bytes() const
    {
        qint64 total = 0;
        QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        return total;
    }
    maintenance::MediaServices services() const
    {
        maintenance::MediaServices s;
        // The clock stands still on Saturday 7 March 2026, weekday 6 in Qt's count, the same
        // number as the slot from which the restore benchmark takes its archive.
        s.now = [] { return QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)); };
        s.checkedIn = [](const QString &) { return std::optional<int>(1); };
        s.dataWindowOpen = [] { return false; };
        s.password = [] { return kPassword; };
        // Captures this, so the returned services must not be used after the Folder is gone.
        s.chooseMedium = [this] { return medium; };
        s.holdMenu = s.releaseMenu = [] {};
        // Reports 1 TiB free (2 to the power of 40 bytes), whatever the real disk has.
        s.freeBytes = [](const QString &) { return qint64(1) << 40; };
        s.driveReady = s.driveWritable = [](const QString &) { return true; };
        return s;
    }
};

void BM_BackupOfA5000CandidateFolder(benchmark::State &state)
{
    Folder folder;
    // Measured before the first backup and outside the timed loop, in units of 1024 * 1024 bytes.
    state.counters["MB"] = double(folder.bytes()) / (1024 * 1024);
    maintenance::Backup backup(folder.data, folder.perMachine, QStringLiteral("13.1.001"), folder.services());
    for (auto _ : state) {
        // Each iteration goes to the same medium at the same fixed time, so the second and third
        // meet what the first left there.
        if (!backup.BACKUP_ZIP(folder.medium))
            state.SkipWithError("backup failed");
    }
}
BENCHMARK(BM_BackupOfA5000CandidateFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreOfA5000CandidateFolder(benchmark::State &state)
{
    Folder folder;
    maintenance::Backup backup(folder.data, folder.perMachine, QStringLiteral("13.1.001"), folder.services());
    // One backup, made outside the timed loop, feeds all the restores.
    backup.BACKUP_ZIP(folder.medium);
    const QString archive = backuplayout::archiveOf(backuplayout::slotFolder(folder.medium, 6));
    int n = 0;
    for (auto _ : state) {
        // The counter sets the seconds, so the three restores run at 8:00:00, 8:00:01 and 8:00:02.
        // QTime accepts seconds up to 59, which limits this scheme to 60 iterations.
        const auto outcome = restoreswap::restoreInto(folder.data, archive, kPassword,
                                                      QDateTime(QDate(2026, 3, 8), QTime(8, 0, n++)));
        if (!outcome.ok)
            state.SkipWithError("restore failed");
        state.PauseTiming();
        // The safety folder of each restore is removed off the clock, so that these copies do not
        // pile up over the iterations.
        QDir(outcome.safetyFolder).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestoreOfA5000CandidateFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
