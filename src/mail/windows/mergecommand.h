// The road of the master-data windows' "Serienbrief" button: the document
// list collected, the document chosen in DLGAUSDRUCK, the merge data of the
// marked candidates prepared, and the merge run under the busy box.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Runs the mail merge for the candidates marked in the candidates file
// (MERKER "X"). help opens a help keyword. Returns the path of the document
// handed to the desktop, or an empty text.
QString runCandidateMailMerge(QWidget *owner, const std::function<void(const QString &)> &help = {});

// The modal chooser; tests put their own in its place. It returns the
// dialog's result (1 chosen, 2 cancelled) and fills choice with AUSDRUCK.
using DocumentChooser = std::function<int(QWidget *owner, QStringList &choice)>;
void setDocumentChooser(DocumentChooser chooser);
