// Every form of the program as its .ui file lays it out, with the program's
// own controls in it as the compiled forms have them, shown on the X11
// screen in the German settings of the program: nothing sticks out and the
// texts of labels, buttons, group boxes, headings and fields fit. The
// windows' own screenshot tests check them again once their code has
// filled them; forms whose window fits them to their texts as it opens are
// checked as their window builds them.
#include "screenshot.h"

#include "candidate/windows/lamp.h"
#include "ui/multilinecheckbox.h"
#include "domain/windows/dlgreihenfolge.h"
#include "examplan/windows/smalldialogs.h"
#include "maintenance/services/windows/mlwizardtitle.h"
#include "ui/ccbuttonsle.h"
#include "ui/datesle.h"
#include "ui/grid/bbrowser.h"
#include "ui/myfixedtext.h"
#include "ui/slestandard.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUiLoader>

#include <functional>
#include <map>
#include <memory>

namespace {

// Builds the program's own controls where a form names them, as uic's
// code does, so that the walk sees their sizes, fonts and frames.
class ProgramFormLoader : public QUiLoader {
public:
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override
    {
        using Maker = std::function<QWidget *(QWidget *)>;
        static const std::map<QString, Maker> own = {
            {QStringLiteral("BBROWSER"), [](QWidget *p) { return new BBROWSER(p); }},
            {QStringLiteral("CCBUTTONSLE"), [](QWidget *p) { return new CCBUTTONSLE(p); }},
            {QStringLiteral("CCDROPDOWNSLE"), [](QWidget *p) { return new CCDROPDOWNSLE(p); }},
            {QStringLiteral("DATESLE"), [](QWidget *p) { return new DATESLE(p); }},
            {QStringLiteral("LAMP"), [](QWidget *p) { return new LAMP(p); }},
            {QStringLiteral("MLESTANDARD"), [](QWidget *p) { return new MLESTANDARD(p); }},
            {QStringLiteral("MLWIZARDTITLE"), [](QWidget *p) { return new MLWIZARDTITLE(p); }},
            {QStringLiteral("MULTILINECHECKBOX"), [](QWidget *p) { return new MULTILINECHECKBOX(p); }},
            {QStringLiteral("MYFIXEDTEXT"), [](QWidget *p) { return new MYFIXEDTEXT(p); }},
            {QStringLiteral("SLESTANDARD"), [](QWidget *p) { return new SLESTANDARD(p); }},
        };
        const QString plain = className.startsWith(QStringLiteral("::")) ? className.mid(2) : className;
        const auto found = own.find(plain);
        if (found == own.end()) {
            // A control of the program missing here would be walked as its
            // Qt base class, with other sizes than the user sees.
            EXPECT_TRUE(availableWidgets().contains(className))
                << "the walk does not know the program's control " << className.toStdString();
            return QUiLoader::createWidget(className, parent, name);
        }
        QWidget *widget = found->second(parent);
        widget->setObjectName(name);
        return widget;
    }
};

// The German settings the program sets at start-up (day names, dates).
class GermanFormats {
public:
    GermanFormats() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanFormats() { QLocale::setDefault(mBefore); }

private:
    QLocale mBefore;
};

void expectFits(QWidget &window, const QString &name)
{
    ASSERT_TRUE(screenshot::showAndWait(window));
    screenshot::expectNothingClipped(window);
    screenshot::expectTextsFit(window);
    screenshot::save(window, QStringLiteral("walk-%1").arg(name).toLatin1().constData());
    window.close();
}

TEST(FormWalk, EveryFormsTextsFit)
{
    QV_NEED_X11();
    const GermanFormats german;
    // Forms whose window fits them to their texts as it opens, and the
    // window that does.
    const std::map<QString, std::function<std::unique_ptr<QWidget>()>> fittedByTheirWindow = {
        // The calendar grows until its day names show whole.
        {QStringLiteral("examplan/windows/dlgdatepicker_vo.ui"),
         [] { return std::make_unique<DLGDATEPICKER>(nullptr); }},
        // The dialog grows until its wrapped texts show every line.
        {QStringLiteral("domain/windows/dlgreihenfolge_vo.ui"),
         [] { return std::make_unique<DLGREIHENFOLGE>(nullptr); }},
    };
    const QString sources = QStringLiteral(QV_SOURCE_DIR "/src");
    QStringList forms;
    QDirIterator it(sources, {QStringLiteral("*.ui")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        forms << it.next();
    forms.sort();
    ASSERT_GT(forms.size(), 60);
    ProgramFormLoader loader;
    for (const QString &form : forms) {
        const QString name = QDir(sources).relativeFilePath(form);
        SCOPED_TRACE(name.toStdString());
        const QString picture = QFileInfo(form).completeBaseName();
        if (const auto window = fittedByTheirWindow.find(name); window != fittedByTheirWindow.end()) {
            const std::unique_ptr<QWidget> built = window->second();
            expectFits(*built, picture);
            continue;
        }
        QFile file(form);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::unique_ptr<QWidget> window(loader.load(&file));
        ASSERT_NE(window, nullptr) << loader.errorString().toStdString();
        expectFits(*window, picture);
    }
}

} // namespace
