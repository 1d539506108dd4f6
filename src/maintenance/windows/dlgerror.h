// The error dialog of the central error handler: the error text, the call
// stack, and the buttons Drucken, Ignoriere, Wiederholen and Abbruch as the
// handler offers them. The printed protocol comes from errorprotocol.h.
#pragma once

#include "maintenance/errorprotocol.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class DLGERROR_VO;
}

class DLGERROR : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog; an offer of false hides its button (its place stays
    // empty). The caller shows it modally and reads CHOICE.
    DLGERROR(QWidget *owner, const QString &errorText, const QStringList &callStack, const QString &title,
             bool offerIgnore, bool offerRetry, bool offerAbort);
    ~DLGERROR() override;

    // 1 Ignore, 2 Retry, 3 Abort; 0 when closed through the close box.
    unsigned CHOICE() const { return mChoice; }

    // Where the protocol's header takes program, version and paths from; the
    // system part is filled in by the dialog. Unset: only the system part.
    static void setProtocolInfoSource(std::function<ErrorProtocolInfo()> source);

    // The protocol's lines for a page of the given height and line height.
    std::vector<ProtocolLine> protocolLines(int printableHeight, int lineHeight) const;

public slots:
    void PSHIGNORE();
    void PSHRETRY();
    void PSHCANCEL();
    // Prints the protocol on the default printer, or says that there is none.
    void PSHPRINT();

private:
    std::unique_ptr<Ui::DLGERROR_VO> mUi;
    QString mErrorText;
    QStringList mCallStack;
    unsigned mChoice = 0;
};
