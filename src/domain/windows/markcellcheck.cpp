#include "markcellcheck.h"

#include "domain/markentry.h"
#include "maintenance/tableerrors.h"
#include "platform/dbf/dbserver.h"

std::optional<bool> markCellEdit(CellEditEvent &event)
{
    switch (event.mode) {
    case BBROWSER::kEditCheck: {
        const domain::TypedMark mark = domain::checkTypedMarkWithTone(event.text);
        if (mark.kind == domain::TypedMark::Kind::Refused)
            return false;
        event.text = mark.cellText;
        return true;
    }
    case BBROWSER::kEditWritten:
        // A mark the file refused is said; it stays in the record, and the
        // next move writes it or refuses again.
        if (event.server && !event.server->COMMIT()) {
            reportRefusedWrite(lastWriteError(*event.server), QStringLiteral("Die Note wurde NICHT gespeichert."));
            return false;
        }
        return true;
    default:
        return std::nullopt;
    }
}
