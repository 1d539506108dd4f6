// A test form with the owner handler of the button edit control.
#pragma once

#include <QStringList>
#include <QWidget>

// A form whose SLEBUTTONUP jumps to the next class, as the candidate window does.
class ClassForm : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void SLEBUTTONUP(QWidget *edit, bool byKeyboard)
    {
        ++calls;
        lastByKeyboard = byKeyboard;
        lastEdit = edit;
    }
    int calls = 0;
    bool lastByKeyboard = false;
    QWidget *lastEdit = nullptr;
};

// A window with the search method that a search field calls on a double click.
class SearchWindow : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void sleSearch(QWidget *field, const QString &text)
    {
        lastField = field;
        searched << text;
    }
    QWidget *lastField = nullptr;
    QStringList searched;
};
