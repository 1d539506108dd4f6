// Typing into a grid cell as the user does: the first key opens the cell's
// editor (the grids start editing on any key), the rest goes into it, and
// Enter takes it over.
#pragma once

#include "ui/grid/bbrowser.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace windowtest {

// The grid's open cell editor; nullptr when none is open (closed editors
// linger hidden until they are deleted).
inline QLineEdit *openEditor(BBROWSER *grid)
{
    for (QLineEdit *editor : grid->findChildren<QLineEdit *>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Types text into the current cell and presses Enter; returns the editor's
// text afterwards when it is still open (a refused mark), else "".
inline QString typeIntoCell(BBROWSER *grid, const QString &text, Qt::Key finish = Qt::Key_Return)
{
    QLineEdit *editor = openEditor(grid);
    if (!editor) {
        grid->EDIT();
        editor = openEditor(grid);
    }
    if (!editor)
        return QStringLiteral("<kein Editor>");
    editor->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, text);
    QTest::keyClick(editor, finish);
    QApplication::processEvents();
    QLineEdit *still = openEditor(grid);
    return still ? still->text() : QString();
}

} // namespace windowtest
