#include "markcellcheck.h"

#include "domain/markentry.h"
#include "maintenance/tableerrors.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"
#include "ui/core/deletedrecord.h"

#include <utility>

namespace {

// The status bar shows a complaint about a typed mark (there is one bar).
bool &complaintShown()
{
    static bool shown = false;
    return shown;
}

} // namespace

std::optional<bool> markCellEdit(CellEditEvent &event)
{
    switch (event.mode) {
    case BBROWSER::kEditCheck: {
        const domain::TypedMark mark = domain::checkTypedMarkWithTone(event.text);
        if (mark.kind == domain::TypedMark::Kind::Refused) {
            complaintShown() = true;
            return false;
        }
        // A valid mark ends the complaint about the one before.
        if (std::exchange(complaintShown(), false))
            UserInterface::current().statusMessage(QString());
        event.text = mark.cellText;
        return true;
    }
    case BBROWSER::kEditWritten:
        // A mark the file refused is said; it stays in the record, and the
        // next move writes it or refuses again.
        if (event.server && !event.server->COMMIT()) {
            // A candidate deleted elsewhere keeps nothing: said once, dropped.
            if (dropEditsOfDeletedRecord(*event.server))
                return false;
            reportRefusedWrite(lastWriteError(*event.server), QStringLiteral("Die Note wurde NICHT gespeichert."));
            return false;
        }
        return true;
    default:
        return std::nullopt;
    }
}
