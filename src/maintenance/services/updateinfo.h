// UPDATEINFO: the two description files of an update, "version.inf" (the
// update's version, the least version it is made for, a description) and
// "filelist.inf" (the update's files and their sizes), both Windows-1252
// text, and the rule by which the wizard accepts an update.
//
// filelist.inf names files that land in the local update folder, so a line
// naming anything but a bare file name (a folder separator, "..", a drive,
// a control character) refuses the whole list. Sizes are added in 64 bits.
// Besides "name;size" a line may read "name;size;version;sha256": the list
// is signed, and such a line binds the file's bytes to its name and version,
// which the start-up's hand-over of the update package relies on.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace maintenance {

class UPDATEINFO {
public:
    struct FileEntry {
        QString name;
        QString size;  // as written, trimmed
        QString version;     // empty on a line of two fields
        QByteArray sha256;   // 32 bytes, or empty on a line of two fields
        qint64 bytes() const;
    };

    // protocol receives the protocol lines for the owner (ADDPROTOKOLL).
    explicit UPDATEINFO(std::function<void(const QString &)> protocol = {});

    bool READUPDATEINFO(const QString &path);
    bool READFILELIST(const QString &path);
    // The same from the list's bytes, read (and its signature checked) once.
    bool READFILELISTDATA(const QByteArray &content);
    // True when the update may be installed over the installed version: the
    // same first part and a newer version.
    bool CHECKVERSION(const QString &installed) const;

    QString AKTVERSION;
    QString NEEDVERSION;
    QString VERSIONREADME;
    quint64 FILECOUNT = 0;
    quint64 TOTALFILESIZE = 0;
    QList<FileEntry> FILES;

    // The number a version part counts as: leading blanks skipped, the
    // leading digits, 0 without any.
    static qint64 versionNumber(const QString &part);

private:
    void protocol(const QString &line) const;
    bool readFileLines(const QStringList &lines);
    std::function<void(const QString &)> mProtocol;
};

} // namespace maintenance
