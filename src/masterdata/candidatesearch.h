// The seek behind the search dialog DLGSUCHE and the protocol of its callers
// (the master-data window and the e-mail window): the caller's server over
// the candidates file is moved to the first candidate whose surname (then
// first name) begins with the text, in the order NAME.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QString>

#include <functional>

namespace masterdata {

inline constexpr const char *kSearchMiss = "Schüler nicht gefunden!";
inline constexpr const char *kSearchHit = ".";

struct SearchSeek {
    bool found = false;
    QString statusText;  // for the shell's status bar
};

// One seek for the search text as typed (not trimmed, case kept; exact, not
// soft). Notifications of server are held across the switch to NAME, the
// seek and the return to the record that was current on a miss; a hit sends
// one refresh to the bound views. Afterwards the list order of datsort is
// selected again without moving. The global LFOCUS is FALSE during the seek
// and gets back its earlier value. Without the tag NAME the server is not
// touched and the status text says why.
SearchSeek seekCandidateByName(dbf::DBSERVER &server, const QString &text, const QString &datsort);

// The callers' protocol: remember the record, run showDialog (modal; it
// answers the dialog's GEFUNDEN), and go back to the remembered record
// unless the last seek found a candidate. Returns GEFUNDEN.
bool runCandidateSearch(dbf::DBSERVER &server, const std::function<bool()> &showDialog);

} // namespace masterdata
