/*
 * Takes a mail merge from the choice of a document to its opening: the document list is filled,
 * the dialog or a replacement chooser gives description and file name, the caller's writer fills
 * the control file, and WINWORD gets all three under the busy box. A step that fails or is
 * cancelled returns an empty text before the next begins. The replacement chooser is one value for
 * the whole process.
 */
#include "mail/windows/mergecommand.h"

#include "base/globalstore.h"
#include "data/documentlist.h"
#include "domain/mergedata.h"
#include "mail/mailmerge.h"
#include "mail/windows/dlgausdruck.h"
#include "platform/system/userinterface.h"

namespace {

DocumentChooser &chooser()
{
    static DocumentChooser c;
    return c;
}

} // namespace

void setDocumentChooser(DocumentChooser c)
{
    chooser() = std::move(c);
}

QString runMailMerge(QWidget *owner, const MergeDataWriter &writeData, const std::function<void(const QString &)> &help)
{
    if (!data::FILLPRINTARR())
        return {};
    QStringList choice;
    int result = 2;
    if (chooser()) {
        result = chooser()(owner, choice);
    } else {
        DLGAUSDRUCK dialog(owner, help);
        result = dialog.exec();
        if (result != 2)
            choice = dialog.AUSDRUCK();
    }
    if (result == 2)
        return {};
    // value() gives an empty text where the list is too short, so a short choice does not fail
    // here.
    const QString description = choice.value(0);
    const QString fileName = choice.value(1).trimmed();
    QString userFolder = globalText(QStringLiteral("CBENUTZERPFAD"));
    // An empty folder stays empty: a slash added to it would move the control file to the root
    // directory.
    if (!userFolder.isEmpty() && !userFolder.endsWith(u'/'))
        userFolder += u'/';
    const QString control = userFolder + QString::fromLatin1(domain::kControlFile);
    if (!writeData || !writeData(control))
        return {};
    UserInterface &ui = UserInterface::current();
    ui.busyStart(QStringLiteral("Textverarbeitung"), QStringLiteral("Textverarbeitung wird gestartet..."));
    const QString opened = mail::WINWORD(fileName, description, control);
    ui.busyFinish();
    return opened;
}

QString runCandidateMailMerge(QWidget *owner, const std::function<void(const QString &)> &help)
{
    return runMailMerge(
        owner, [](const QString &control) { return domain::MSWORD_PRUEF(control, domain::markedCandidates()); }, help);
}
