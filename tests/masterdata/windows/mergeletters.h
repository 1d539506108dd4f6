// Letters for the mail-merge tests of the master-data windows, written as a
// user writes them (python-docx, the data fields as merge fields), read back
// the same way, and a desktop opener that only records what it was handed.
#pragma once

#include "domain/documentopener.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace mdtest {

inline QString python()
{
    return qEnvironmentVariable("QVPRUEF_PYTHON", QStringLiteral("/usr/bin/python3"));
}

// A letter at path: one paragraph per entry of lines, where a word in
// guillemets («NAME») becomes the merge field NAME.
inline bool writeLetter(const QString &path, const QStringList &lines)
{
    const QString script = QStringLiteral(
        "import docx, re, sys\n"
        "from docx.oxml import OxmlElement\n"
        "from docx.oxml.ns import qn\n"
        "d = docx.Document()\n"
        "for line in sys.argv[2:]:\n"
        "    p = d.add_paragraph()\n"
        "    for part in re.split('(\\u00ab\\\\w+\\u00bb)', line):\n"
        "        if part.startswith('\\u00ab'):\n"
        "            f = OxmlElement('w:fldSimple')\n"
        "            f.set(qn('w:instr'), ' MERGEFIELD %s ' % part[1:-1])\n"
        "            r = OxmlElement('w:r'); t = OxmlElement('w:t'); t.text = part\n"
        "            r.append(t); f.append(r); p._p.append(f)\n"
        "        elif part:\n"
        "            p.add_run(part)\n"
        "d.save(sys.argv[1])\n");
    QProcess p;
    p.start(python(), QStringList{QStringLiteral("-c"), script, path} + lines);
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(path);
}

// The number of sections and the non-empty paragraphs, joined by "|".
inline QString letterText(const QString &path)
{
    QProcess p;
    p.start(python(), {QStringLiteral("-c"),
                       QStringLiteral("import docx, sys; d = docx.Document(sys.argv[1]); "
                                      "print(len(d.sections), '|'.join(p.text for p in d.paragraphs if p.text))"),
                       path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

class RecordingOpener : public DocumentOpener {
public:
    RecordingOpener() { install(this); }
    ~RecordingOpener() override { install(nullptr); }
    bool open(const QString &path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;
};

} // namespace mdtest
