#include "dlgsysinfo.h"
#include "ui_dlgsysinfo_vo.h"

#include "maintenance/services/systeminfo.h"

#include "app/globalstore.h"
#include "settings/windows/windowplacementstore.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

DLGSYSINFO::DLGSYSINFO(QWidget *owner, std::function<bool(const QUrl &)> openFolder)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGSYSINFO_VO>()), mOpenFolder(std::move(openFolder))
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (!mOpenFolder)
        mOpenFolder = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    maintenance::ScreenFacts facts;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        facts.width = screen->size().width();
        facts.height = screen->size().height();
        facts.dpi = qRound(screen->logicalDotsPerInchX());
        facts.colourDepth = screen->depth();
    }
    mUi->MLINFO->setPlainText(maintenance::systemInfoText(facts));
    mUi->CMBPFADE->addItems(maintenance::systemInfoFolderNames());
    mUi->CMBPFADE->setCurrentIndex(-1);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGSYSINFO::PSHOK);
    connect(mUi->PSHEXPLORER, &QPushButton::clicked, this, &DLGSYSINFO::PSHEXPLORER);
    mUi->PSHOK->setFocus();
    RESTOREFENSTER(QStringLiteral("SystemInfo"), this);
}

DLGSYSINFO::~DLGSYSINFO() = default;

void DLGSYSINFO::PSHOK()
{
    SAVEFENSTER(QStringLiteral("SystemInfo"), this);
    accept();
}

void DLGSYSINFO::PSHEXPLORER()
{
    const int n = mUi->CMBPFADE->currentIndex();
    if (n < 0)
        return;
    const QString folder = globalText(maintenance::systemInfoFolderKeys().value(n)).trimmed();
    if (!folder.isEmpty())
        mOpenFolder(QUrl::fromLocalFile(folder));
}
