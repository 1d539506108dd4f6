#include "markcellcheck.h"

#include "domain/markentry.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"

std::optional<bool> markCellEdit(CellEditEvent &event)
{
    switch (event.mode) {
    case BBROWSER::kEditCheck: {
        const domain::TypedMark mark = domain::checkTypedMarkWithTone(event.text);
        if (mark.kind == domain::TypedMark::Kind::Refused)
            return false;
        // A valid mark ends the complaint about the one before.
        UserInterface::current().statusMessage(QString());
        event.text = mark.cellText;
        return true;
    }
    case BBROWSER::kEditWritten:
        if (event.server)
            event.server->COMMIT();
        return true;
    default:
        return std::nullopt;
    }
}
