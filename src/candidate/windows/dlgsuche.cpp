/*
 * Seeks in the caller's server while the user types, so the record has moved before the dialog
 * ends. Each edit overwrites the found flag, and searchCandidate hands the last one to
 * runCandidateSearch.
 */
#include "candidate/windows/dlgsuche.h"

#include "base/globalstore.h"
#include "masterdata/candidatesearch.h"

#include "ui_dlgsuche_vo.h"

DLGSUCHE::DLGSUCHE(QWidget *owner, dbf::DBSERVER &server, StatusSink status)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGSUCHE_VO>()), mServer(server), mStatus(std::move(status))
{
    mUi->setupUi(this);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGSUCHE::PSHOK);
    // Only the user's changes seek: the field's own trimming when it takes
    // the focus is no change of the search text.
    connect(mUi->SLESUCHE, &QLineEdit::textEdited, this, &DLGSUCHE::EDITCHANGE);
    mUi->SLESUCHE->setFocus();
}

DLGSUCHE::~DLGSUCHE() = default;

void DLGSUCHE::PSHOK()
{
    // Ends the dialog without a seek, so GEFUNDEN stays false when nothing was typed.
    done(1);
}

void DLGSUCHE::EDITCHANGE(const QString &text)
{
    const masterdata::SearchSeek seek =
        masterdata::seekCandidateByName(mServer, text, globalText(QStringLiteral("DATSORT")));
    if (mStatus)
        mStatus(seek.statusText);
    mFound = seek.found;
}

bool searchCandidate(QWidget *owner, dbf::DBSERVER &server, DLGSUCHE::StatusSink status)
{
    // The callback moves status into the dialog, so it can serve one run only.
    return masterdata::runCandidateSearch(server, [&] {
        DLGSUCHE dialog(owner, server, std::move(status));
        dialog.exec();
        return dialog.GEFUNDEN();
    });
}
