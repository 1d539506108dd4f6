/*
 * Shows a text of system facts in two aligned columns and opens one of the program's folders. The
 * constructor gathers the screen's values, lets systemInfoText make the text and sets the tab stop
 * from its labels. The folder list shows systemInfoFolderNames, while PSHEXPLORER looks up
 * systemInfoFolderKeys by the same row number, so both lists must keep the same order.
 */
#include "dlgsysinfo.h"
#include "ui_dlgsysinfo_vo.h"

#include "maintenance/services/systeminfo.h"

#include "base/globalstore.h"
#include "settings/windows/windowplacementstore.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

DLGSYSINFO::DLGSYSINFO(QWidget *owner, std::function<bool(const QUrl &)> openFolder)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGSYSINFO_VO>()), mOpenFolder(std::move(openFolder))
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (!mOpenFolder)
        mOpenFolder = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    maintenance::ScreenFacts facts;
    // Without a primary screen the facts keep their initial values.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        facts.width = screen->size().width();
        facts.height = screen->size().height();
        facts.dpi = qRound(screen->logicalDotsPerInchX());
        facts.colourDepth = screen->depth();
    }
    const QString info = maintenance::systemInfoText(facts);
    mUi->MLINFO->setPlainText(info);
    // The values start in one column: the tab stop lies past the widest
    // label in the field's own font, not at the fixed 80-pixel stops, where a
    // long label pushes its value on to the next stop.
    const QFontMetricsF metrics(mUi->MLINFO->font());
    // Measures each line up to its first tab. If the widest label takes 112.6 pixels and two
    // spaces 7, the stop lies at 119.6, rounded up to 120.
    qreal widest = 0;
    for (const QString &line : info.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(line.section(QLatin1Char('\t'), 0, 0)));
    mUi->MLINFO->setTabStopDistance(std::ceil(widest + metrics.horizontalAdvance(QStringLiteral("  "))));
    mUi->CMBPFADE->addItems(maintenance::systemInfoFolderNames());
    // Filling an empty combo box selects its first row; -1 undoes that, and PSHEXPLORER does
    // nothing until a folder is chosen.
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
    // Read at each click, so a folder changed since the dialog opened is followed; an empty entry
    // opens nothing.
    const QString folder = globalText(maintenance::systemInfoFolderKeys().value(n)).trimmed();
    if (!folder.isEmpty())
        mOpenFolder(QUrl::fromLocalFile(folder));
}
