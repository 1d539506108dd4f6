/*
 * Keeps a list of open tables, each under an alias, with at most one selected, and offers plain
 * functions that act on the selected one. DBUSEAREA opens a table and selects its area,
 * DBSELECTAREA switches by alias, and the field and movement functions pass their call on to the
 * selected DBSERVER. The list, the selection and the last error are global to this module and have
 * no locking of their own.
 */
#include "workareas.h"

#include <QFileInfo>

#include <vector>

namespace dbf {

namespace {

// The server is held by pointer, so its address stays the same when the vector grows or moves its
// areas.
struct Area {
    QString alias;
    std::unique_ptr<DBSERVER> server;
};

std::vector<Area> gAreas;
// Index into gAreas, or -1 when nothing is selected.
int gSelected = -1;
std::optional<Error> gLastError;

// The pointer is good only until gAreas is next changed.
Area *selected()
{
    return gSelected >= 0 && gSelected < int(gAreas.size()) ? &gAreas[size_t(gSelected)] : nullptr;
}

// Records and reports the missing selection. It returns false so that callers can return its
// result directly.
bool noArea(const QString &operation)
{
    gLastError = makeError(ErrorKind::NotOpen, operation, QString(),
                           QStringLiteral("Es ist kein Arbeitsbereich ausgewählt."), 0, 0, GenCodeArgument);
    reportError(*gLastError);
    return false;
}

} // namespace

bool DBUSEAREA(bool newArea, const QString &file, const QString &alias, bool exclusive, bool readOnly)
{
    gLastError.reset();
    // Without an alias the file name serves: "daten/Kunden.dbf" becomes KUNDEN.
    const QString name = (alias.trimmed().isEmpty() ? QFileInfo(file).completeBaseName() : alias).trimmed().toUpper();
    for (size_t i = 0; i < gAreas.size(); ++i) {
        // When the selected area is to be reused, its own alias does not count as taken. With
        // newArea the compared index is -1, which no area has, so every alias counts.
        if (gAreas[i].alias == name && int(i) != (newArea ? -1 : gSelected)) {
            gLastError = makeError(ErrorKind::InvalidArgument, QStringLiteral("DBUSEAREA"), file,
                                   QStringLiteral("Der Alias %1 ist schon vergeben.").arg(name), 0, 0,
                                   GenCodeArgument);
            reportError(*gLastError);
            return false;
        }
    }
    auto server = std::make_unique<DBSERVER>(file, !exclusive, readOnly);
    // The new table is opened before the old one is given up, so a failed open leaves the areas
    // and the selection as they were.
    if (!server->USED()) {
        gLastError = server->lastError();
        return false;
    }
    // Assigning the new server destroys the old one. Without a selection the table gets a new area
    // even if newArea is false.
    if (!newArea && selected()) {
        selected()->server = std::move(server);
        selected()->alias = name;
        return true;
    }
    gAreas.push_back(Area{name, std::move(server)});
    gSelected = int(gAreas.size()) - 1;
    return true;
}

// An unknown alias returns false, keeps the current selection and records no error.
bool DBSELECTAREA(const QString &alias)
{
    const QString name = alias.trimmed().toUpper();
    for (size_t i = 0; i < gAreas.size(); ++i) {
        if (gAreas[i].alias == name) {
            gSelected = int(i);
            return true;
        }
    }
    return false;
}

// Accepts only 0, which clears the order; another number returns false without recording an error.
bool DBSETORDER(int order)
{
    Area *area = selected();
    if (!area)
        return noArea(QStringLiteral("DBSETORDER"));
    if (order != 0)
        return false;
    area->server->setOrder(nullptr);
    return true;
}

bool DBCLOSEAREA()
{
    Area *area = selected();
    if (!area)
        return noArea(QStringLiteral("DBCLOSEAREA"));
    const bool ok = area->server->CLOSE();
    // The error has to be copied now, because the server is destroyed with its area below.
    if (!ok)
        gLastError = area->server->lastError();
    gAreas.erase(gAreas.begin() + gSelected);
    // Erasing moves later areas down by one, so the old index would select a neighbour. The area
    // is gone even when CLOSE failed.
    gSelected = -1;
    return ok;
}

void DBCLOSEALL()
{
    for (Area &area : gAreas)
        area.server->CLOSE();
    gAreas.clear();
    gSelected = -1;
}

// The area keeps ownership; the pointer becomes invalid when the area is closed or reused.
DBSERVER *DBSELECTED()
{
    Area *area = selected();
    return area ? area->server.get() : nullptr;
}

QString ALIASSELECTED()
{
    Area *area = selected();
    return area ? area->alias : QString();
}

// Without a selected area the plain queries return a neutral value and report nothing, while
// moving, appending and field access report an error through noArea.
quint32 LASTREC()
{
    DBSERVER *server = DBSELECTED();
    return server ? server->LASTREC() : 0;
}

bool DBGOTOP()
{
    DBSERVER *server = DBSELECTED();
    return server ? server->GOTOP() : noArea(QStringLiteral("DBGOTOP"));
}

bool DBGOBOTTOM()
{
    DBSERVER *server = DBSELECTED();
    return server ? server->GOBOTTOM() : noArea(QStringLiteral("DBGOBOTTOM"));
}

bool DBSKIP(int count)
{
    DBSERVER *server = DBSELECTED();
    return server ? server->SKIP(count) : noArea(QStringLiteral("DBSKIP"));
}

bool DBAPPEND()
{
    DBSERVER *server = DBSELECTED();
    return server ? server->APPEND() : noArea(QStringLiteral("DBAPPEND"));
}

bool DBEOF()
{
    DBSERVER *server = DBSELECTED();
    // Answering true without an area lets a loop that runs until the end of the table stop at
    // once.
    return server ? server->ISEOF() : true;
}

int DBFCOUNT()
{
    DBSERVER *server = DBSELECTED();
    return server ? server->FCOUNT() : 0;
}

QString DBFIELDNAME(int position)
{
    DBSERVER *server = DBSELECTED();
    return server ? server->FIELDNAME(position) : QString();
}

QVariant DBFIELDGET(int position)
{
    DBSERVER *server = DBSELECTED();
    if (!server) {
        noArea(QStringLiteral("FIELDGET"));
        return QVariant();
    }
    return server->FIELDGET(position);
}

QVariant DBFIELDPUT(int position, const QVariant &value)
{
    DBSERVER *server = DBSELECTED();
    if (!server) {
        noArea(QStringLiteral("FIELDPUT"));
        return QVariant();
    }
    return server->FIELDPUT(position, value);
}

// Only DBUSEAREA clears this error, so after other calls it may stem from an earlier failure.
std::optional<Error> lastAreaError()
{
    return gLastError;
}

} // namespace dbf
