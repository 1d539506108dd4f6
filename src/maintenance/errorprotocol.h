// The printed error protocol: a page with the program, date, paths, system
// and memory, then the error text and the call stack. The layout is worked
// out here as positioned lines, in printer units with y counting upward from
// the bottom of the printable area; the error dialog renders them.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// What the header of the protocol names besides the error.
struct ErrorProtocolInfo {
    QString programName;    // QVPRGNAME
    QString version;        // QVVERSION
    QString buildDate;      // ERSTELLUNGSDATUM
    QString programFile;    // QVEXE
    QString programFolder;  // CPRGPFAD
    QString dataFolder;     // CDATPFAD
    QString supportFax;     // setting of the installation
    QString operatingSystem;
    QString processor;
    qint64 totalMemoryMb = 0;
    qint64 availableMemoryMb = 0;
    QDateTime printedAt;
};

// The system part of the info (operating system, processor, memory, time).
ErrorProtocolInfo systemProtocolInfo();

enum class ProtocolFont { Title, Date, List };

struct ProtocolLine {
    ProtocolFont font;
    QString text;
    int x;
    int y;  // counts upward from the bottom of the printable area
};

// The page printer's position list.
struct ProtocolPage {
    int top = 0;         // printable height minus 150
    int bottom = 0;      // y of the printer's origin
    int lineHeight = 0;  // height of "TESTTEXT" in the list font
    int width = 0;       // printable width (unused)
};

// Appends header lines 1 to 17 to out; returns the y after them.
int LISTENKOPF(std::vector<ProtocolLine> &out, const ProtocolPage &page, const QString &title,
               const QString &errorText, const ErrorProtocolInfo &info);

// The whole page: header, then the call-stack texts as long as they fit.
std::vector<ProtocolLine> DRUCKERROR(const QStringList &callStack, const ProtocolPage &page,
                                     const QString &errorText, const ErrorProtocolInfo &info);

// The text broken into lines of at most width characters, at blanks where
// possible; each line break of the text starts a new line too.
QStringList wrapProtocolText(const QString &text, int width = 80);

// Memory figure: 0 total physical bytes, 1 available physical bytes,
// 100 memory load in percent; 0 for other codes or when unknown.
qint64 MEMORYEX(int code);

// Bytes as the protocol's megabytes: divided by 1024 twice, plus 1.
qint64 protocolMegabytes(qint64 bytes);
