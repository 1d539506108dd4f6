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
void setup(QWidget *form)
{
    Form ui;
    ui.setupUi(form);
}

} // namespace

const QStringList &candidateFormNames()
{
    static const QStringList names = {"DTAFENSTER_VO", "TAB1_PAGE1", "TAB1_PAGE2", "TAB1_PAGE3",
                                      "TAB1_PAGE4",    "TAB1_PAGE5", "TAB1_PAGE6", "TAB1_PAGE7"};
    return names;
}

bool setupCandidateForm(const QString &name, QWidget *form)
{
    if (name == QLatin1String("DTAFENSTER_VO"))
        setup<Ui::DTAFENSTER_VO>(form);
    else if (name == QLatin1String("TAB1_PAGE1"))
        setup<Ui::TAB1_PAGE1>(form);
    else if (name == QLatin1String("TAB1_PAGE2"))
        setup<Ui::TAB1_PAGE2>(form);
    else if (name == QLatin1String("TAB1_PAGE3"))
        setup<Ui::TAB1_PAGE3>(form);
    else if (name == QLatin1String("TAB1_PAGE4"))
        setup<Ui::TAB1_PAGE4>(form);
    else if (name == QLatin1String("TAB1_PAGE5"))
        setup<Ui::TAB1_PAGE5>(form);
    else if (name == QLatin1String("TAB1_PAGE6"))
        setup<Ui::TAB1_PAGE6>(form);
    else if (name == QLatin1String("TAB1_PAGE7"))
        setup<Ui::TAB1_PAGE7>(form);
    else
        return false;
    return true;
}

std::unique_ptr<QWidget> createCandidateForm(const QString &name)
{
    auto form = std::make_unique<QWidget>();
    if (!setupCandidateForm(name, form.get()))
        return nullptr;
    return form;
}

QHash<QString, QWidget *> formControls(QWidget *form)
{
    QHash<QString, QWidget *> controls;
    for (QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->objectName().isEmpty())
            controls.insert(w->objectName(), w);
    }
    return controls;
}
