#include "markcellcheck.h"

#include "domain/markentry.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"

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
        if (event.server)
            event.server->COMMIT();
        return true;
    default:
        return std::nullopt;
    }
}
