// The Designer forms of the candidate window: the frame DTAFENSTER_VO and the
// pages TAB1_PAGE1 to TAB1_PAGE7, each set up on a widget of its own. The
// window and its pages address the controls by their names, as the rules of
// the core library (candidate/) name them.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// The names of the forms: "DTAFENSTER_VO", "TAB1_PAGE1" … "TAB1_PAGE7".
const QStringList &candidateFormNames();

// Sets the named form up on form (its controls become form's children; form
// takes the form's name, size and font). False for an unknown name.
bool setupCandidateForm(const QString &name, QWidget *form);

// A new widget with the named form; nullptr for an unknown name.
std::unique_ptr<QWidget> createCandidateForm(const QString &name);

// The controls of a form by their names (the form's own descendants with an
// object name; a page set up inside another widget is not searched).
QHash<QString, QWidget *> formControls(QWidget *form);
