/*
 * Presents an error with its call stack, records which button ended the dialog and prints the same
 * data as a protocol. The slots for Ignore, Retry and Abort store their number in mChoice and then
 * accept, so the choice can be read only from CHOICE(), not from the result of exec(). The printed
 * page and protocolLines() both get their lines from DRUCKERROR, with header data that
 * protocolInfo() merges from a source shared by all dialogs and from the system.
 */
#include "dlgerror.h"

#include "ui_dlgerror_vo.h"

#include "platform/report/pageprinters.h"
#include "platform/report/windows/pagecanvas.h"
#include "platform/system/userinterface.h"

#include <QPrinter>

namespace {

// The static is created on the first call, so a source can be set before any dialog exists.
std::function<ErrorProtocolInfo()> &infoSource()
{
    static std::function<ErrorProtocolInfo()> source;
    return source;
}

ErrorProtocolInfo protocolInfo()
{
    // Calling an empty std::function throws, so an unset source is replaced by a default record.
    // The five system values are written afterwards and win over whatever the source put there.
    ErrorProtocolInfo info = infoSource() ? infoSource()() : ErrorProtocolInfo{};
    const ErrorProtocolInfo system = systemProtocolInfo();
    info.operatingSystem = system.operatingSystem;
    info.processor = system.processor;
    info.totalMemoryMb = system.totalMemoryMb;
    info.availableMemoryMb = system.availableMemoryMb;
    info.printedAt = system.printedAt;
    return info;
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
    // A hidden widget normally gives up its place in the layout. Retaining its size keeps the
    // remaining buttons where they are, for example when only Retry is not offered.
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

// Defined here because the unique_ptr needs the complete Ui::DLGERROR_VO, which the header only
// declares.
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
    // The height reaches DRUCKERROR reduced by 150: a printable height of 1000 becomes 850.
    const ProtocolPage page{printableHeight - 150, 0, lineHeight, 0};
    return DRUCKERROR(mCallStack, page, mErrorText, protocolInfo());
}

void DLGERROR::PSHPRINT()
{
    // The protocol goes through the code-drawn print job, one page of the
    // header and as much of the call stack as fits, as the screen shows it.
    const std::unique_ptr<QPrinter> printer = report::defaultPrinter();
    // The canvas gets a bare pointer to the printer, so the printer is declared first and
    // destroyed after the canvas and the job.
    report::PaintDeviceCanvas canvas(printer.get());
    QVariantList stack;
    for (const QString &entry : mCallStack)
        stack.append(entry);
    // The job carries its data as QVariants, so the call stack is packed above and turned back
    // into strings in the callback. The inner job parameter hides the outer variable of the same
    // name.
    report::RPTCLASS job(QStringLiteral("Fehlerprotokoll"), &canvas, stack,
                         [this](report::RPTCLASS &job, QVariantList &data, quint32, std::array<int, 4> measures) {
                             QStringList callStack;
                             for (const QVariant &entry : data)
                                 callStack.append(entry.toString());
                             const ProtocolPage page{measures[0], measures[1], measures[2], measures[3]};
                             for (const ProtocolLine &line : DRUCKERROR(callStack, page, mErrorText, protocolInfo())) {
                                 job.setFONT(line.font == ProtocolFont::Title  ? job.TITELFONT()
                                             : line.font == ProtocolFont::Date ? job.DATUMFONT()
                                                                               : job.LISTFONT());
                                 job.TEXTOUT(line.x, line.y, line.text);
                             }
                             return false;
                         });
    if (!job.ISVALID()) {
        UserInterface::current().information(QStringLiteral("Druckerfehler"),
                                             QStringLiteral("Das gewählte Ausgabegerät ist ungültig!"));
        return;
    }
    if (!job.START())
        UserInterface::current().information(QStringLiteral("Druckerfehler"),
                                             QStringLiteral("Das gewählte Ausgabegerät ist ungültig!"));
    // Reached whether or not START succeeded; only an invalid job leaves earlier.
    job.DESTROY();
}
