// The hand-over to the certificate program: the two tables of the export
// archive, their index tags, the ids the certificate program knows the
// forms and text kinds by, and which NOTE column a whole mark goes to for
// each school type. The certificate program reads the archive by exactly
// these names, widths, keys and ids; a changed entry puts a mark into the
// wrong line of a certificate, so everything it depends on lives here and
// nowhere else.
#pragma once

#include "platform/dbf/dbfstructure.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace transfer::exportlayout {

// File names (the certificate program opens them by these spellings).
inline constexpr const char *kCandidateTable = "SCHUELER_Za_RI";
inline constexpr const char *kTextTable = "VERBAL_Za_RI";
inline constexpr const char *kArchiveName = "QVExport_Pruef_HS.zip";
// The folder below "QV-Export" on the medium.
inline constexpr const char *kMediumFolder = "ZODidar_OD";
// The folder in the per-machine folder that holds the two tables.
inline constexpr const char *kExportFolder = "Export";

// ID_FORM: the certificate form of a passed candidate, and of every other.
inline constexpr int kFormPassed = 73028;
inline constexpr int kFormOther = 70495;

// The school types that are exported: Hauptschule, Realschule and
// Gemeinschaftsschule track.
inline constexpr char kTypeHaupt = '2';
inline constexpr char kTypeReal = '3';
inline constexpr char kTypeGemeinschaft = '7';
bool isExportedType(QChar schoolType);

// SCHUELER_Za_RI: 84 fields in file order, and its five tags in creation order.
const dbf::Structure &candidateFields();
const QList<dbf::TagSpec> &candidateTags();

// VERBAL_Za_RI: 6 fields in file order, and its one tag.
const dbf::Structure &textFields();
const QList<dbf::TagSpec> &textTags();

// The archive's members: both tables with their index and memo files.
QStringList archiveMembers();

// A whole mark of the candidates file and its NOTE column (1 to 50) per
// school type; 0 where the type does not export the mark.
struct MarkColumn {
    const char *source;
    int haupt;
    int real;
    int gemeinschaft;
    int columnFor(QChar schoolType) const;
};
const QList<MarkColumn> &markColumns();

// The NOTE column of the rounded overall average per school type.
inline constexpr MarkColumn kAverageColumn{"DUGL", 49, 43, 25};

// The NOTE field name of a column: 7 gives "NOTE07".
QString noteField(int column);

// What a text row carries.
enum class TextSource {
    Remarks,        // BEMERKZEIL
    Activities,     // AGZEIL
    ProjectVerbal,  // PRO_VERBAL
    ProjectTopics,  // THEMA1 trimmed, CR LF, THEMA2 trimmed
    Certificate,    // ZERTIFIKAT
};

struct TextRow {
    int subjectId;  // ID_FACH
    int position;   // FACH_NR, 0 where none is given
    TextSource source;
};

// The text rows of one candidate of schoolType, in the order they are written.
const QList<TextRow> &textRows(QChar schoolType);

} // namespace transfer::exportlayout
