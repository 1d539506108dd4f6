// File dialog filters that show their patterns as the user writes them
// ("*.csv") and take a file name in any letter case ("SCHUELER.CSV"): the
// file system tells letter cases apart, so each letter of the patterns is
// matched as a bracket of both cases ("*.[cC][sS][vV]"), a spelling the
// dialog keeps to itself when it is given QFileDialog::HideNameFilterDetails.
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

// The filter text: label (the patterns themselves when empty) followed by
// the patterns in both letter cases in parentheses.
QString caseFreeNameFilter(const QStringList &patterns, const QString &label = QString());

// Gives dialog that filter and hides its bracket spelling.
void setCaseFreeNameFilter(QFileDialog &dialog, const QStringList &patterns, const QString &label = QString());
