// The Designer forms of the candidate window: the frame DTAFENSTER_VO and the
// pages TAB1_PAGE1 to TAB1_PAGE7, each set up on a widget of its own and kept
// with its typed Ui object. The window handles its own controls through the
// Ui objects; the rules of the core library (candidate/) name the controls
// they set, and those are found by their names (formControls).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace Ui {
class DTAFENSTER_VO;
class TAB1_PAGE1;
class TAB1_PAGE2;
class TAB1_PAGE3;
class TAB1_PAGE4;
class TAB1_PAGE5;
class TAB1_PAGE6;
class TAB1_PAGE7;
} // namespace Ui

// The typed Ui objects of the window's forms; each is set once its form is
// set up. The controls belong to the widgets the forms were set up on.
struct CandidateForms {
    CandidateForms();
    ~CandidateForms();
    CandidateForms(const CandidateForms &) = delete;
    CandidateForms &operator=(const CandidateForms &) = delete;

    // Sets the named form up on widget and keeps its Ui object (the controls
    // become widget's children; widget takes the form's name, size and font).
    // False for an unknown name.
    bool setUp(const QString &name, QWidget *widget);

    std::unique_ptr<Ui::DTAFENSTER_VO> frame;
    std::unique_ptr<Ui::TAB1_PAGE1> page1;
    std::unique_ptr<Ui::TAB1_PAGE2> page2;
    std::unique_ptr<Ui::TAB1_PAGE3> page3;
    std::unique_ptr<Ui::TAB1_PAGE4> page4;
    std::unique_ptr<Ui::TAB1_PAGE5> page5;
    std::unique_ptr<Ui::TAB1_PAGE6> page6;
    std::unique_ptr<Ui::TAB1_PAGE7> page7;
};

// The names of the forms: "DTAFENSTER_VO", "TAB1_PAGE1" … "TAB1_PAGE7".
const QStringList &candidateFormNames();

// A new widget with the named form; nullptr for an unknown name.
std::unique_ptr<QWidget> createCandidateForm(const QString &name);

// The controls of a form by their names (the form's own descendants with an
// object name; a page set up inside another widget is not searched).
QHash<QString, QWidget *> formControls(QWidget *form);
