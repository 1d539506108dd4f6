/*
 * Sets Designer forms up by name and makes their controls findable by name. CandidateForms::setUp
 * stores the typed Ui object in the matching member, while createCandidateForm runs it on a
 * temporary and hands back just the widget. formControls then lists the controls of a finished
 * form.
 */
#include "candidate/windows/candidateforms.h"

#include "ui_dtafenster_vo.h"
#include "ui_tab1_page1.h"
#include "ui_tab1_page2.h"
#include "ui_tab1_page3.h"
#include "ui_tab1_page4.h"
#include "ui_tab1_page5.h"
#include "ui_tab1_page6.h"
#include "ui_tab1_page7.h"

#include <QWidget>

namespace {

template <typename Form>
void setUpForm(std::unique_ptr<Form> &ui, QWidget *widget)
{
    ui = std::make_unique<Form>();
    ui->setupUi(widget);
}

} // namespace

CandidateForms::CandidateForms() = default;
// Defined here because unique_ptr needs the complete Ui classes to delete them, and the header has
// just forward declarations.
CandidateForms::~CandidateForms() = default;

bool CandidateForms::setUp(const QString &name, QWidget *widget)
{
    if (name == QLatin1String("DTAFENSTER_VO"))
        setUpForm(frame, widget);
    else if (name == QLatin1String("TAB1_PAGE1"))
        setUpForm(page1, widget);
    else if (name == QLatin1String("TAB1_PAGE2"))
        setUpForm(page2, widget);
    else if (name == QLatin1String("TAB1_PAGE3"))
        setUpForm(page3, widget);
    else if (name == QLatin1String("TAB1_PAGE4"))
        setUpForm(page4, widget);
    else if (name == QLatin1String("TAB1_PAGE5"))
        setUpForm(page5, widget);
    else if (name == QLatin1String("TAB1_PAGE6"))
        setUpForm(page6, widget);
    else if (name == QLatin1String("TAB1_PAGE7"))
        setUpForm(page7, widget);
    else
        return false;
    return true;
}

const QStringList &candidateFormNames()
{
    static const QStringList names = {"DTAFENSTER_VO", "TAB1_PAGE1", "TAB1_PAGE2", "TAB1_PAGE3",
                                      "TAB1_PAGE4",    "TAB1_PAGE5", "TAB1_PAGE6", "TAB1_PAGE7"};
    return names;
}

std::unique_ptr<QWidget> createCandidateForm(const QString &name)
{
    auto form = std::make_unique<QWidget>();
    // The Ui objects end with this local; the controls live on as children of form.
    CandidateForms forms;
    if (!forms.setUp(name, form.get()))
        return nullptr;
    return form;
}

QHash<QString, QWidget *> formControls(QWidget *form)
{
    QHash<QString, QWidget *> controls;
    // Direct children only: the pages later placed in the frame's tab control keep their controls
    // out of the frame's table. A control nested inside another is left out too, and of two with
    // the same name the later one replaces the earlier.
    for (QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->objectName().isEmpty())
            controls.insert(w->objectName(), w);
    }
    return controls;
}
