#include "dlgerror.h"

#include "ui_dlgerror_vo.h"

#include "platform/system/userinterface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

std::function<ErrorProtocolInfo()> &infoSource()
{
    static std::function<ErrorProtocolInfo()> source;
    return source;
}

ErrorProtocolInfo protocolInfo()
{
    ErrorProtocolInfo info = infoSource() ? infoSource()() : ErrorProtocolInfo{};
    const ErrorProtocolInfo system = systemProtocolInfo();
    info.operatingSystem = system.operatingSystem;
    info.processor = system.processor;
    info.totalMemoryMb = system.totalMemoryMb;
    info.availableMemoryMb = system.availableMemoryMb;
    info.printedAt = system.printedAt;
    return info;
}

QFont protocolFont(ProtocolFont font)
{
    switch (font) {
    case ProtocolFont::Title: {
        QFont title(QStringLiteral("Arial"), 16, QFont::Bold);
        title.setUnderline(true);
        return title;
    }
    case ProtocolFont::Date: return QFont(QStringLiteral("Arial"), 10);
    case ProtocolFont::List: return QFont(QStringLiteral("Courier New"), 9);
    }
    return QFont();
}

} // namespace

DLGERROR::DLGERROR(QWidget *owner, const QString &errorText, const QStringList &callStack, const QString &title,
                   bool offerIgnore, bool offerRetry, bool offerAbort)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGERROR_VO>()), mErrorText(errorText), mCallStack(callStack)
{
    mUi->setupUi(this);
    setWindowTitle(QStringLiteral("Systemmeldung"));
    mUi->FTFEHLER->setText(errorText);
    mUi->LBCALLSTACK->addItems(callStack);
    setWindowTitle(title);
    for (QPushButton *button : {mUi->PSHIGNORE, mUi->PSHRETRY, mUi->PSHCANCEL}) {
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
    }
    mUi->PSHIGNORE->setVisible(offerIgnore);
    mUi->PSHRETRY->setVisible(offerRetry);
    mUi->PSHCANCEL->setVisible(offerAbort);
    connect(mUi->PSHPRINT, &QPushButton::clicked, this, &DLGERROR::PSHPRINT);
    connect(mUi->PSHIGNORE, &QPushButton::clicked, this, &DLGERROR::PSHIGNORE);
    connect(mUi->PSHRETRY, &QPushButton::clicked, this, &DLGERROR::PSHRETRY);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGERROR::PSHCANCEL);
}

DLGERROR::~DLGERROR() = default;

void DLGERROR::setProtocolInfoSource(std::function<ErrorProtocolInfo()> source)
{
    infoSource() = std::move(source);
}

void DLGERROR::PSHIGNORE()
{
    mChoice = 1;
    accept();
}

void DLGERROR::PSHRETRY()
{
    mChoice = 2;
    accept();
}

void DLGERROR::PSHCANCEL()
{
    mChoice = 3;
    accept();
}

std::vector<ProtocolLine> DLGERROR::protocolLines(int printableHeight, int lineHeight) const
{
    const ProtocolPage page{printableHeight - 150, 0, lineHeight, 0};
    return DRUCKERROR(mCallStack, page, mErrorText, protocolInfo());
}

void DLGERROR::PSHPRINT()
{
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        UserInterface::current().information(QStringLiteral("Druckerfehler"),
                                             QStringLiteral("Das gewählte Ausgabegerät ist ungültig!"));
        return;
    }
    // Positions of the protocol are device units of a 600 dpi page.
    QPrinter printer(printerInfo, QPrinter::PrinterResolution);
    printer.setResolution(600);
    printer.setDocName(QStringLiteral("Fehlerprotokoll"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        UserInterface::current().information(QStringLiteral("Druckerfehler"),
                                             QStringLiteral("Das gewählte Ausgabegerät ist ungültig!"));
        return;
    }
    const int height = painter.viewport().height();
    const int lineHeight = QFontMetrics(protocolFont(ProtocolFont::List), &printer).height();
    for (const ProtocolLine &line : protocolLines(height, lineHeight)) {
        painter.setFont(protocolFont(line.font));
        painter.drawText(QPoint(line.x, height - line.y), line.text);
    }
    painter.end();
}
