#include "app/windows/myreport.h"

#include "base/globalstore.h"
#include "app/windows/menshell.h"
#include "app/windows/winshell.h"
#include "ui/sefiledialog.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

MYREPORT::MYREPORT(WINSHELL *owner, const QList<RddDbsRow> &tableList, const QString &dataFolder)
    : ListDesignerWindow(owner), mOwner(owner), mTables(designerTables(dataFolder, tableList))
{
    setAttribute(Qt::WA_DeleteOnClose);
}

bool MYREPORT::LOADRPT(const QString &file)
{
    const QFileInfo info(file);
    return open(info.absolutePath(), info.fileName(), mTables);
}

bool MYREPORT::queryClose()
{
    const bool granted = ListDesignerWindow::queryClose();
    if (granted && mOwner)
        mOwner->showToolbar();
    return granted;
}

namespace {

const QString kDesignerHolder = QStringLiteral("Reportgenerator");

} // namespace

void installReportDesignerCommand(WINSHELL &shell)
{
    // One designer at a time: two on one template would save over each
    // other, and the toolbar could come back while one is still open.
    auto open = std::make_shared<QPointer<MYREPORT>>();
    shell.registerMethod(QStringLiteral("OPENREPORT"), [&shell, open] {
        if (MYREPORT *designer = *open) {
            designer->raise();
            designer->activateWindow();
            return;
        }
        const QString reportFolder = globalText(QStringLiteral("CREPPFAD"));
        const QList<RddDbsRow> tables = INITRDDDBS(globalText(QStringLiteral("CDATPFAD")));
        QDir::setCurrent(QDir::cleanPath(reportFolder));
        SEFILEDIALOG dialog(&shell, reportFolder + QStringLiteral("*.RPT"));
        if (!dialog.SHOW())
            return;
        const QString chosen = dialog.FILENAME();
        shell.hideToolbar();
        auto *designer = new MYREPORT(&shell, tables, globalText(QStringLiteral("CDATPFAD")));
        *open = designer;
        shell.menu()->enabler().disableItemFor(QStringLiteral("OPENREPORT"), kDesignerHolder);
        QObject::connect(designer, &QObject::destroyed, &shell, [&shell] {
            shell.menu()->enabler().releaseItemFor(QStringLiteral("OPENREPORT"), kDesignerHolder);
        });
        designer->show();
        // A template that cannot be used is named in a message; the designer
        // does not stay open on nothing.
        if (!designer->LOADRPT(chosen))
            designer->close();
    });
}
