// The staging folder of the candidate imports: a fresh folder beside the
// live files (same volume, so the swap is a rename) in which the records
// program's tables, the work tables and the new candidates file and class
// table are built, completed, indexed and checked before they are swapped
// in. The folder and whatever is left in it go when the import ends.
#pragma once

#include "domain/classlookups.h"
#include "maintenance/dbcheck/stagingfolders.h"
#include "platform/dbf/dbserver.h"
#include "transfer/recordsimport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace transfer {

// True when the test seam makes step fail.
bool importFault(ImportStep step, int n);

// Sole use of the live candidates file and class table, from the staging of
// the new candidates to the swap.
class LiveHold {
public:
    explicit LiveHold(const QString &dataFolder);
    bool ok() const { return mOk; }
    // The line telling the user which file is in use.
    const QString &reason() const { return mReason; }
    void release();
    // The held candidates file; nullptr when there is none.
    dbf::DBSERVER *candidates() const { return mCandidates.get(); }

private:
    std::unique_ptr<dbf::DBSERVER> mCandidates;
    std::unique_ptr<dbf::DBSERVER> mClasses;
    bool mOk = true;
    QString mReason;
};

struct StagedSummary {
    quint32 count = 0;
    QString classList; // "9a, 9b"
};

enum class SwapOutcome { Done, Failed, Died };

class ImportStaging {
public:
    explicit ImportStaging(const QString &dataFolder);
    bool isValid() const { return mDir.isValid(); }
    QString failureText() const;
    QString path() const { return mDir.path(); }
    QString filePath(const QString &name) const { return mDir.filePath(name); }

    // Removes the index files of the given tables from the staging folder.
    void dropIndexFiles(const QStringList &bases);

    // A staged table, opened shared and read-only, that must have fields;
    // a missing memo file counts as one without memos. nullptr with a German
    // reason naming the file (and the field) otherwise.
    std::unique_ptr<dbf::DBSERVER> openSource(const QString &name, const QList<const char *> &fields,
                                              QString *reason);
    // The staged class table's definitions.
    std::optional<QList<domain::ClassDefinition>> readClasses(QString *reason);
    // EMAIL of every address by ADRESSE_ID from the staged Adressen.
    std::optional<QHash<qint64, QString>> readAddressMails(QString *reason);

    // BestandX from the pupils of bestand passing chosen, completed
    // (GESCHLECHT, GEBURTSTAG, EMAIL_S), and its sorted copy xyz.
    std::optional<QString> buildWorkTables(dbf::DBSERVER &bestand, const dbf::RecordPredicate &chosen,
                                           const dbf::Structure &structure, const QHash<qint64, QString> &mails);
    // Count and class list of a staged table in record order.
    std::optional<StagedSummary> summarise(const QString &name, bool trimNames, QString *reason);

    // The new candidates file QVPW_HS.dbf in the staging folder: the present
    // candidates (read through the hold) first when withPresent, then every
    // record of sourceFile.
    std::optional<QString> stageCandidates(const QString &sourceFile, bool withPresent, LiveHold &hold);
    // The religion pass, GETSCHULART and EINLESENWERTE on the staged
    // candidates, then (pruneClasses) CLEARKLASSEN on the staged class table.
    std::optional<QString> complete(bool pruneClasses);
    // The production indexes of the staged candidates file and class table.
    std::optional<QString> buildIndexes();
    // A full read of both staged tables, their count and their indexes.
    std::optional<QString> verify(quint32 newCandidates);
    // Puts the staged candidates file and class table in place of the live
    // ones under one swap journal.
    SwapOutcome swapIn(LiveHold &hold);
    // The steps above in their order: stageCandidates, complete,
    // buildIndexes, verify against newCandidates, swapIn. Failed with the
    // German reason in *reason when a step fails; Died when the swap was cut
    // off half-way.
    SwapOutcome stageAndSwapIn(const QString &sourceFile, bool withPresent, bool pruneClasses,
                               quint32 newCandidates, LiveHold &hold, QString *reason);

    // Builds the given tags as the production index of the staged table
    // name (its old index goes), then reads the table back in full.
    std::optional<QString> indexAndCheck(const QString &name, const QList<dbf::TagSpec> &tags);
    // Puts the staged files of the tables bases in place of the live ones
    // under one swap journal beside journalTable; beforeCommit runs once
    // everything is in place, before the journal goes.
    SwapOutcome swapTablesIn(const QStringList &bases, const QString &journalTable,
                             const std::function<void()> &beforeCommit = {});

    quint32 presentCandidates() const { return mPresent; }

private:
    QString mDataFolder;
    QTemporaryDir mDir;
    // Tells the database check that this folder belongs to a running import.
    std::unique_ptr<dbcheck::StagingFolderLock> mLock;
    quint32 mPresent = 0;
};

// After a swap: the class list, the completeness protocol and the barcode counter.
void runClosingChecks(const QString &dataFolder);

} // namespace transfer
