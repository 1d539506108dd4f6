// Probes of the school-records program's installation and the start of its
// converter. Nothing in the program calls them; they are kept for what may
// call them later. On this platform the program's registry entries are
// never there (the registry stand-in finds nothing), so the registry probes
// give the empty text or 0.
#pragma once

#include <QString>

#include <cstdint>

namespace transfer {

// CHECKQV6PFAD: the records program's folder beside the per-machine folder
// (CINIPFAD): its parent folder followed by QV/001/01/.
QString CHECKQV6PFAD();
// CHECKQV5PFAD and CHECKQV4PFAD: the value Pfad of the records program's
// version 5.0 and 4.0 keys; "" here.
QString CHECKQV5PFAD();
QString CHECKQV4PFAD();
// GETQVVERSION: the value Version of the records program's key; 0 here.
std::int32_t GETQVVERSION();
// GETINSTALLEDVERSION: the installed version as a 16-bit number; 0 here.
std::uint16_t GETINSTALLEDVERSION();

// ASV_IMPORT: starts the converter VED2IVAllgem.exe of the program folder
// (CPRGPFAD) for the school (CSCHULE), its arguments passed one by one and
// never through a shell. When the file is missing or cannot be started:
// "Die Datei VED2IVAllgem.exe wurde nicht gefunden!". True when it started.
bool ASV_IMPORT();

} // namespace transfer
