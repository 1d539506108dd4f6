// A candidates file of the real layout (the schema of QVPW_HS.DBF, its four
// memo fields and its eleven tags) filled with varied German names, classes,
// dates and marks, for the benchmarks of the table engine and the check.
#pragma once

#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"

#include <QDate>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace benchdata {

// Twenty surnames, many with umlauts, ß, a hyphen or an apostrophe, so that text conversion and
// sorting meet more than plain letters. The list is built at the first call and shared afterwards.
inline const QStringList &surnames()
{
    static const QStringList names{
        QStringLiteral("Müller"),  QStringLiteral("Özdemir"), QStringLiteral("Schmidt"), QStringLiteral("Weiß"),
        QStringLiteral("Bäcker"),  QStringLiteral("Yılmaz"),  QStringLiteral("Fischer"), QStringLiteral("Wagner"),
        QStringLiteral("Becker"),  QStringLiteral("Hoffmann"), QStringLiteral("Schäfer"), QStringLiteral("Koch"),
        QStringLiteral("Groß"),    QStringLiteral("Übelhör"), QStringLiteral("Lämmle"),  QStringLiteral("Kühn"),
        QStringLiteral("Meyer-Lüdenscheidt"), QStringLiteral("D'Amico"), QStringLiteral("Ölmez"),
        QStringLiteral("Zimmermann")};
    return names;
}

inline const QStringList &firstNames()
{
    static const QStringList names{
        QStringLiteral("Jörg"),  QStringLiteral("Zoë"),   QStringLiteral("Lea"),   QStringLiteral("Noah"),
        QStringLiteral("Mia"),   QStringLiteral("Ben"),   QStringLiteral("Émile"), QStringLiteral("Sophie"),
        QStringLiteral("Can"),   QStringLiteral("Lotta"), QStringLiteral("Jürgen"), QStringLiteral("Anna-Lena"),
        QStringLiteral("Max"),   QStringLiteral("Ela"),   QStringLiteral("Paul"),  QStringLiteral("Marie")};
    return names;
}

// A small, fixed pseudo-random sequence per candidate.
struct Draw {
    // The multiplication binds before the exclusive or, so candidate 0 starts from the bare
    // constant and neighbouring numbers start far apart. The same i starts the same sequence
    // again.
    explicit Draw(int i) : seed(2166136261u ^ unsigned(i) * 16777619u) {}
    // Returns a value from 0 to range - 1; range must not be 0, since it is the divisor. Unsigned
    // arithmetic wraps round by definition. The shift drops the lowest eight bits, which repeat
    // after short cycles in a generator of this kind: the lowest one merely alternates.
    unsigned operator()(unsigned range)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    }
    unsigned seed;
};

// Puts candidate i's values into the current record of server.
inline void fillCandidate(dbf::DBSERVER &s, int i)
{
    // Each draw moves the seed on, so a draw added or removed here changes the values of the
    // fields drawn after it.
    Draw draw(i);
    // Gives twelve classes, 9a to 9f and 10a to 10f. Draws of 1 and 2 make "10c", and KL_NR below
    // then becomes 10 from the first two characters.
    const QString klasse = QStringLiteral("%1%2").arg(9 + int(draw(2))).arg(QChar(u'a' + int(draw(6))));
    s.FIELDPUT(QStringLiteral("KLASSE"), klasse);
    s.FIELDPUT(QStringLiteral("KL_NR"), klasse.startsWith(QLatin1String("10")) ? 10 : 9);
    // Drawn separately from 100 to 111, so the number does not follow from the class name above.
    s.FIELDPUT(QStringLiteral("ID_KLASSE"), 100 + int(draw(12)));
    s.FIELDPUT(QStringLiteral("SCHULART"), QStringLiteral("7"));
    // Padded with zeros to seven digits and unique through i: candidate 41 gets "0000042".
    s.FIELDPUT(QStringLiteral("BARCODE"), QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0')));
    const QString zuname = surnames()[int(draw(unsigned(surnames().size())))] + QString::number(draw(1000));
    const QString vorname = firstNames()[int(draw(unsigned(firstNames().size())))];
    s.FIELDPUT(QStringLiteral("ZUNAME_S"), zuname);
    s.FIELDPUT(QStringLiteral("VORNAME_S"), vorname);
    // Days stop at 28 so that the date is valid in every month, February included. The years run
    // from 2008 to 2010.
    const QDate born(2008 + int(draw(3)), 1 + int(draw(12)), 1 + int(draw(28)));
    s.FIELDPUT(QStringLiteral("GEB_DATUM"), born);
    s.FIELDPUT(QStringLiteral("GEBURTSTAG"), born.toString(QStringLiteral("dd.MM.yyyy")));
    s.FIELDPUT(QStringLiteral("GEBURTSORT"), i % 3 ? QStringLiteral("Stuttgart") : QStringLiteral("Besançon"));
    const bool male = draw(2);
    s.FIELDPUT(QStringLiteral("GESCHLECHT"), male ? QStringLiteral("m") : QStringLiteral("w"));
    s.FIELDPUT(QStringLiteral("SEX"), male ? 0 : 1);
    // Each mark is a tenth between 1.0 and 6.0: a draw of 0 gives 1.0, a draw of 50 gives 6.0.
    for (const char *field : {"DEUJ", "DEUS", "DEUM", "ENGJ", "ENGS", "ENGM", "MATJ", "MATS", "MATM", "GES", "GEO",
                              "GK", "PHY", "CH", "BIO", "MUS", "BK", "SPO", "TE", "AES"})
        s.FIELDPUT(QString::fromLatin1(field), 1.0 + double(draw(51)) / 10.0);
    const double schnitt = 1.0 + double(draw(40)) / 10.0;
    s.FIELDPUT(QStringLiteral("SCHNITT"), schnitt);
    // Lies 0.00 to 0.09 above SCHNITT, so the two fields are close but mostly differ.
    s.FIELDPUT(QStringLiteral("SCHNITT_2"), schnitt + double(draw(10)) / 100.0);
    s.FIELDPUT(QStringLiteral("R"), draw(5) ? QStringLiteral("0") : QStringLiteral("1"));
    // Starts again at 0 after 999, so the number is not unique in a file of more than 1000
    // candidates.
    s.FIELDPUT(QStringLiteral("PRNR"), i % 1000);
    s.FIELDPUT(QStringLiteral("RANGFACH"), double(draw(60)) / 10.0);
    s.FIELDPUT(QStringLiteral("RANGSTATUS"), int(draw(4)));
    s.FIELDPUT(QStringLiteral("BESTANDEN"), draw(10) != 0);
    s.FIELDPUT(QStringLiteral("GESAMTNOTE"), QStringLiteral("befriedigend"));
    s.FIELDPUT(QStringLiteral("BEMERKZEIL"), QStringLiteral("Bemerkung zu %1, %2\r\nzweite Zeile mit Ä und ß").arg(zuname, vorname));
    s.FIELDPUT(QStringLiteral("AGZEIL"), QStringLiteral("Arbeitsgemeinschaft Theater"));
    // One to four copies of the sentence, so that the length of the text varies between records.
    s.FIELDPUT(QStringLiteral("PRO_VERBAL"), QStringLiteral("Das Projekt „Wasser“ wurde selbständig geplant. ").repeated(1 + int(draw(4))));
    s.FIELDPUT(QStringLiteral("ZERTIFIKAT"), i % 4 ? QString() : QStringLiteral("Sprachzertifikat B1"));
}

inline QString candidatesPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("QVPW_HS.dbf"));
}

// Ends the program at once, because figures measured on a half-built table would mean nothing. The
// server may hold no error, hence the fallback text.
[[noreturn]] inline void die(const char *what, const dbf::DBSERVER &server)
{
    std::fprintf(stderr, "%s: %s\n", what,
                 server.lastError() ? qPrintable(dbf::describe(*server.lastError())) : "unknown error");
    std::abort();
}

// Appends count candidates (numbered from first) to the table.
inline void appendCandidates(dbf::DBSERVER &server, int first, int count)
{
    // Numbering from first lets a later call carry on where an earlier one stopped: first 1000 and
    // count 500 give candidates 1000 to 1499, with bar codes that continue the series.
    for (int i = first; i < first + count; ++i) {
        if (!server.APPEND())
            die("APPEND", server);
        fillCandidate(server, i);
    }
    // One commit covers the whole batch instead of one for each record.
    if (!server.COMMIT())
        die("COMMIT", server);
}

// The eleven tags of the candidates file.
inline QList<dbf::TagSpec> candidateTags()
{
    // Takes the tags from the first index file of the schema, which therefore must list at least
    // one.
    return data::qvpwHsSchema().indexFiles.first().tags;
}

// Builds the eleven tags in the table's production index, as the database
// check builds them: with one pass over the table.
inline void buildCandidateTags(const QString &path)
{
    dbf::DBSERVER server(path, false, false);
    if (!server.USED())
        die("OPEN", server);
    if (!server.createOrders(candidateTags(), QString()))
        die("CREATEORDER", server);
}

// A new candidates file in folder with count candidates and, when asked,
// its eleven tags; returns its path.
inline QString createCandidates(const QString &folder, int count, bool withTags = true)
{
    const QString path = candidatesPath(folder);
    if (dbf::Status s = dbf::TableFile::create(path, data::qvpwHsSchema().structure()); s.failed()) {
        std::fprintf(stderr, "create: %s\n", qPrintable(dbf::describe(s.error())));
        std::abort();
    }
    {
        // The block destroys this server before buildCandidateTags opens the same table again
        // through a server of its own.
        dbf::DBSERVER server(path, false, false);
        if (!server.USED())
            die("OPEN", server);
        appendCandidates(server, 0, count);
    }
    // The tags come after the records, so the whole index is built from the finished table and not
    // extended with each append.
    if (withTags)
        buildCandidateTags(path);
    return path;
}

} // namespace benchdata
