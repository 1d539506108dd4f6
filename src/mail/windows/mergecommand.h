// The road of the master-data windows' "Serienbrief" button: the document
// list collected, the document chosen in DLGAUSDRUCK, the merge data of the
// marked records prepared, and the merge run under the busy box.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Writes the merge data of the records the window chose into the control
// file at the given path; false stops the road (the writer has said why,
// where there is anything to say).
using MergeDataWriter = std::function<bool(const QString &controlFile)>;

// Runs the mail merge over whatever writeData puts into the control file
// QVText.doc of the per-user folder. help opens a help keyword. Returns the
// path of the document handed to the desktop, or an empty text.
QString runMailMerge(QWidget *owner, const MergeDataWriter &writeData,
                     const std::function<void(const QString &)> &help = {});

// The same for the candidates marked in the candidates file (MERKER "X").
QString runCandidateMailMerge(QWidget *owner, const std::function<void(const QString &)> &help = {});

// The modal chooser; tests put their own in its place. It returns the
// dialog's result (1 chosen, 2 cancelled) and fills choice with AUSDRUCK.
using DocumentChooser = std::function<int(QWidget *owner, QStringList &choice)>;
void setDocumentChooser(DocumentChooser chooser);
