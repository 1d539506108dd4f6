// The mail merge of a chosen document over the merge data the preparation
// wrote (the control file QVText.doc): the program fills the document itself
// and hands the result to the desktop's default program for it.
//
// Documents are named by their bare file name in the texts folder; names
// from the document list are outside input, so a name with a folder is
// refused. The result goes into the per-user folder under a new name on
// every run, never over a document the word processor may still hold open.
#pragma once

#include "base/globalstore.h"

#include <QDateTime>
#include <QString>

namespace mail {

// Merges document fileName (or the reserved names "", "NEU.DOC", "NEU.DOCX"
// and "LEER", any letter case) with the data file dataSource and opens the
// result. caption becomes the title of a document made from a template.
// Every outcome is shown to the user; returns the path of the document
// handed to the desktop, or an empty text.
QString WINWORD(const QString &fileName, const QString &caption, const QString &dataSource,
                const QString &textsFolder = globalText(QStringLiteral("CTEXTPFAD")),
                const QString &userFolder = globalText(QStringLiteral("CBENUTZERPFAD")),
                const QDateTime &now = QDateTime::currentDateTime());

} // namespace mail
