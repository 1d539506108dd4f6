// An index service for the tests of the check's decisions: it keeps the
// tags of a table in a small text file beside it ("FAKECDX" on the first
// line, then one tag per line), refuses to build
// while anybody else has the table open, and counts its builds.
#pragma once

#include "maintenance/dbcheck/indexservice.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QStringList>
#include <QTextStream>

// Installs itself for as long as it lives. The destructor installs null and not an earlier
// service, so two instances must not overlap.
class FakeIndexService : public dbcheck::IndexService {
public:
    FakeIndexService() { dbcheck::installIndexService(this); }
    ~FakeIndexService() override { dbcheck::installIndexService(nullptr); }

    // Beside the table under an extension of its own, so that the table
    // engine never takes it for a compound index.
    static QString indexPathFor(const QString &tablePath)
    {
        // Only the last extension is replaced: a.b.dbf gives a.b.fakecdx.
        const QFileInfo info(tablePath);
        return pathresolver::resolve(info.dir().filePath(info.completeBaseName() + QStringLiteral(".fakecdx")));
    }
    QString indexFileFor(const QString &tablePath) const override { return indexPathFor(tablePath); }

    // One line per tag with five parts separated by tabs, the two flags as 0 or 1. A name, key or
    // condition must not hold a tab or a line break, or readTags would split it wrongly. Being
    // static, it can also plant an index without a build.
    static void write(const QString &indexPath, const QList<dbf::TagSpec> &tags)
    {
        QFile file(indexPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        QTextStream out(&file);
        out << "FAKECDX\n";
        for (const dbf::TagSpec &t : tags)
            out << t.name << '\t' << t.key << '\t' << t.forCondition << '\t' << int(t.unique) << '\t'
                << int(t.descending) << '\n';
    }

    dbcheck::StoredIndex readTags(const QString &tablePath) override
    {
        // Counts every call, including those that find no index or an unreadable one.
        ++reads;
        dbcheck::StoredIndex stored;
        const std::optional<QString> path = pathresolver::findExisting(indexPathFor(tablePath));
        if (!path)
            return stored;
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) {
            stored.state = dbcheck::StoredIndex::State::Unreadable;
            return stored;
        }
        // Skipping empty parts drops the piece after the final line break, which would otherwise
        // count as a broken tag line.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.isEmpty() || lines.first() != QLatin1String("FAKECDX")) {
            stored.state = dbcheck::StoredIndex::State::Unreadable;
            return stored;
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Empty parts are kept here, so a tag without a condition still has its five parts.
            const QStringList parts = lines[i].split(QLatin1Char('\t'));
            if (parts.size() != 5) {
                // Tags read before the broken line stay in the result, so callers must go by the
                // state and not by the list.
                stored.state = dbcheck::StoredIndex::State::Unreadable;
                return stored;
            }
            stored.tags.append(dbf::TagSpec{parts[0], parts[1], parts[2], parts[3] == QLatin1String("1"),
                                            parts[4] == QLatin1String("1")});
        }
        stored.state = dbcheck::StoredIndex::State::Read;
        return stored;
    }

    dbf::Status build(const QString &tablePath, const QList<dbf::TagSpec> &tags,
                      const std::function<void()> &tick) override
    {
        // The table stays open, not shared, until the function returns, so the index file is
        // replaced under that hold.
        dbf::DBSERVER table(tablePath, false, false);
        if (!table.USED())
            return table.lastError() ? dbf::Status(*table.lastError()) : dbf::Status{};
        const quint32 records = table.RECCOUNT();
        // Checked after the open but before any tick or file change: a forced failure leaves the
        // old index in place and builtTables as it was.
        if (failBuild)
            return dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("INDEX"), tablePath,
                                  QStringLiteral("Der Index kann nicht angelegt werden."));
        // One tick per full hundred records and tag: 250 records and 3 tags give 6 ticks, fewer
        // than 100 records none.
        for (qsizetype t = 0; t < tags.size(); ++t)
            for (quint32 r = 100; r <= records; r += 100)
                if (tick)
                    tick();
        const QString target = indexPathFor(tablePath);
        write(target + QStringLiteral(".new"), tags);
        // QFile::rename does not overwrite an existing file, so the old index has to go first.
        QFile::remove(target);
        QFile::rename(target + QStringLiteral(".new"), target);
        builtTables.append(tablePath);
        lastTags = tags;
        return {};
    }

    // The counters are never reset here; they start anew with each instance.
    int reads = 0;
    bool failBuild = false;
    QStringList builtTables;
    QList<dbf::TagSpec> lastTags;
};
