// DLGSUCHE: finds a candidate by surname for a data window over the
// candidates file. Every change the user makes to the text moves the caller's
// server (see masterdata/candidatesearch.h) and puts "." or "Schüler nicht
// gefunden!" into the status bar; GEFUNDEN is the result of the last seek.
// Callers use masterdata::runCandidateSearch, or searchCandidate below.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class DLGSUCHE_VO;
}

class DLGSUCHE : public QDialog {
    Q_OBJECT
public:
    using StatusSink = std::function<void(const QString &)>;

    // status receives the texts for the shell's status bar.
    DLGSUCHE(QWidget *owner, dbf::DBSERVER &server, StatusSink status);
    ~DLGSUCHE() override;

    bool GEFUNDEN() const { return mFound; }

public slots:
    void PSHOK();

private:
    void EDITCHANGE(const QString &text);

    std::unique_ptr<Ui::DLGSUCHE_VO> mUi;
    dbf::DBSERVER &mServer;
    StatusSink mStatus;
    bool mFound = false;
};

// The whole search command of a data window: remembers the record, shows the
// dialog modally and goes back unless the last seek found a candidate.
bool searchCandidate(QWidget *owner, dbf::DBSERVER &server, DLGSUCHE::StatusSink status);
