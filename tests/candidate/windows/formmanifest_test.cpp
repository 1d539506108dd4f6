// Every form of the candidate window against its manifest in
// tests/fixtures/forms, and every control name the window's rules emit
// against the forms.
#include "csvline.h"

#include "candidate/markcheck.h"
#include "candidate/resultpageview.h"
#include "candidate/subjectrules.h"
#include "candidate/windows/candidateforms.h"
#include "candidate/windows/lamp.h"
#include "ui/ccbuttonsle.h"
#include "ui/grid/bbrowser.h"
#include "ui/slestandard.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <gtest/gtest.h>

#include <map>

using windowtest::splitCsvLine;

namespace {

// One data line of a manifest, its cells keyed by the column names of the header line. The line
// number is kept only so that a failure can point at the place in the CSV file.
struct ManifestRow {
    int line = 0;
    std::map<QString, QString> cells;
    // Looks up without inserting, unlike std::map's own operator[], and yields an empty string for
    // a column the row lacks. An absent column therefore reads the same as a blank cell.
    QString operator[](const char *column) const
    {
        const auto it = cells.find(QString::fromLatin1(column));
        return it == cells.end() ? QString() : it->second;
    }
};

// Reads the manifest of one form, whose file name is the form name in lower case. gtest's fatal
// ASSERT macros need a void function, so problems here are recorded with EXPECT and the rows read
// so far are still returned; the caller stops on an empty list.
QList<ManifestRow> readManifest(const QString &form)
{
    QFile file(QStringLiteral(QV_TEST_FIXTURES "/forms/") + form.toLower() + QStringLiteral(".csv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(file.fileName());
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    const QStringList header = splitCsvLine(in.readLine());
    QList<ManifestRow> rows;
    int line = 1;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++line;
        if (text.isEmpty())
            continue;
        const QStringList cells = splitCsvLine(text);
        EXPECT_EQ(cells.size(), header.size()) << qPrintable(form) << ":" << line;
        ManifestRow row;
        row.line = line;
        // Bounded by both lists, so a row with too few or too many cells is reported above and
        // still keeps the cells that have a header.
        for (int i = 0; i < header.size() && i < cells.size(); ++i)
            row.cells[header.at(i)] = cells.at(i);
        rows << row;
    }
    return rows;
}

// Matches a manifest kind to a widget class by qobject_cast, so a subclass passes for its base. A
// kind not listed here gives false and fails the row; a new kind needs its own branch.
bool hasKind(QWidget *w, const QString &kind)
{
    // The plain kind refuses an SLESTANDARD, so a form that builds the special edit where the
    // manifest asks for the plain one is noticed.
    if (kind == QLatin1String("SINGLELINEEDIT"))
        return qobject_cast<QLineEdit *>(w) && !qobject_cast<SLESTANDARD *>(w);
    if (kind == QLatin1String("SLESTANDARD"))
        return qobject_cast<SLESTANDARD *>(w);
    if (kind == QLatin1String("MLESTANDARD"))
        return qobject_cast<MLESTANDARD *>(w);
    if (kind == QLatin1String("CHECKBOX"))
        return qobject_cast<QCheckBox *>(w);
    if (kind == QLatin1String("GROUPBOX"))
        return qobject_cast<QGroupBox *>(w);
    if (kind == QLatin1String("FIXEDTEXT"))
        return qobject_cast<QLabel *>(w);
    if (kind == QLatin1String("PUSHBUTTON"))
        return qobject_cast<QPushButton *>(w);
    if (kind == QLatin1String("CCDROPDOWNSLE"))
        return qobject_cast<CCDROPDOWNSLE *>(w);
    if (kind == QLatin1String("TABCONTROL"))
        return qobject_cast<QTabWidget *>(w);
    if (kind == QLatin1String("BBROWSER"))
        return qobject_cast<BBROWSER *>(w);
    if (kind == QLatin1String("FIXEDBITMAP"))
        return qobject_cast<LAMP *>(w);
    return false;
}

// Gives what the "text" column stands for, which depends on the class: caption, group title or
// lamp colour. Check boxes come under QAbstractButton. Other widgets, such as line edits, give an
// empty string, so their cell has to be blank.
QString textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *group = qobject_cast<QGroupBox *>(w))
        return group->title();
    if (auto *lamp = qobject_cast<LAMP *>(w))
        return lamp->colour();
    return QString();
}

// A CCBUTTONSLE is represented by the edit it hands out through OSLE(), a line edit by itself.
// Null tells the caller that read-only and limit do not apply to this widget.
QLineEdit *lineEditOf(QWidget *w)
{
    if (auto *button = qobject_cast<CCBUTTONSLE *>(w))
        return button->OSLE();
    return qobject_cast<QLineEdit *>(w);
}

// No value means the widget is neither label nor line edit, and the caller then skips the
// alignment check.
std::optional<Qt::Alignment> alignmentOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->alignment();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->alignment();
    return std::nullopt;
}

// Translates the colour names of the "look" column into the spelling expected in the style sheets.
// It is read with at(), so a colour missing here throws instead of passing as blank.
const std::map<QString, QString> kColours = {{"cyan", "rgb(0, 255, 255)"}, {"yellow", "rgb(255, 255, 0)"},
                                             {"blue", "rgb(0, 0, 255)"},   {"red", "rgb(255, 0, 0)"},
                                             {"#00ff80", "rgb(0, 255, 128)"}};

// The names of the manifest's controls in the order Tab reaches them.
QStringList tabChain(QWidget *form, const QHash<QString, QWidget *> &controls)
{
    QStringList names;
    // The focus chain is a ring, so the walk ends when it comes back to the form.
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        // isHidden() reports the widget's own state; isVisible() would be false for every child
        // while the form itself is not shown.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->isHidden())
            continue;
        // The stop may be an inner part of a compound control, so climb to the nearest ancestor
        // that the manifest can name.
        QWidget *named = w;
        while (named && named != form && !controls.contains(named->objectName()))
            named = named->parentWidget();
        // Hiding a compound control does not make its children report isHidden(), hence the second
        // test on the named ancestor.
        if (!named || named == form || named->isHidden())
            continue;
        // Neighbouring stops inside one control count once: two parts of A followed by B give "A
        // B".
        if (names.isEmpty() || names.last() != named->objectName())
            names << named->objectName();
    }
    return names;
}

} // namespace

TEST(CandidateForms, EveryControlMatchesItsManifest)
{
    for (const QString &formName : candidateFormNames()) {
        SCOPED_TRACE(qPrintable(formName));
        std::unique_ptr<QWidget> form = createCandidateForm(formName);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->objectName(), formName);
        const QHash<QString, QWidget *> controls = formControls(form.get());
        const QList<ManifestRow> rows = readManifest(formName);
        ASSERT_FALSE(rows.isEmpty());
        // Equal counts, together with the lookup of each row below, show that the form has no
        // control the manifest leaves out, provided no name is listed twice.
        EXPECT_EQ(controls.size(), rows.size()) << "controls on the form besides the manifest's";
        QList<std::pair<int, QString>> tabs;
        for (const ManifestRow &row : rows) {
            const QString name = row["name"];
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 (line %2)").arg(name).arg(row.line)));
            QWidget *w = controls.value(name);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(hasKind(w, row["kind"])) << w->metaObject()->className();
            EXPECT_EQ(textOf(w), row["text"]);
            EXPECT_EQ(w->toolTip(), row["tooltip"]);
            // A property that was never set converts to an empty string and so matches a blank
            // cell; the same holds for "picture" below.
            EXPECT_EQ(w->property("dbField").toString(), row["field"]);
            if (QLineEdit *edit = lineEditOf(w)) {
                EXPECT_EQ(edit->isReadOnly(), row["readonly"] == QLatin1String("1"));
                // 32767 is QLineEdit's default maximum length, so a blank limit means that none
                // was set.
                EXPECT_EQ(edit->maxLength(), row["limit"].isEmpty() ? 32767 : row["limit"].toInt());
            } else {
                EXPECT_TRUE(row["readonly"].isEmpty());
                EXPECT_TRUE(row["limit"].isEmpty());
            }
            EXPECT_EQ(w->property("picture").toString(), row["picture"]);
            EXPECT_EQ(w->isHidden(), row["hidden"] == QLatin1String("1"));
            const QString font = row["font"];
            EXPECT_EQ(w->font().bold(), font.contains(QLatin1String("bold")));
            EXPECT_EQ(w->font().italic(), font.contains(QLatin1String("italic")));
            EXPECT_EQ(w->font().family().contains(QLatin1String("Mono")), font == QLatin1String("mono"));
            // Entries are separated by semicolons: "fg=red;align=center" sets fg to "rgb(255, 0,
            // 0)" and align to "center", and leaves bg empty.
            const QStringList look = row["look"].split(QLatin1Char(';'), Qt::SkipEmptyParts);
            QString fg, bg, align;
            for (const QString &item : look) {
                const QString value = item.section(QLatin1Char('='), 1);
                if (item.startsWith(QLatin1String("fg=")))
                    fg = kColours.at(value);
                else if (item.startsWith(QLatin1String("bg=")))
                    bg = kColours.at(value);
                else if (item.startsWith(QLatin1String("align=")))
                    align = value;
            }
            const QString sheet = w->styleSheet();
            // The space before "color:" keeps the text from matching inside "background-color:".
            EXPECT_EQ(sheet.contains(QStringLiteral(" color: ") + fg + QLatin1Char(';')), !fg.isEmpty()) << qPrintable(sheet);
            EXPECT_EQ(sheet.contains(QStringLiteral("background-color: ") + bg + QLatin1Char(';')), !bg.isEmpty())
                << qPrintable(sheet);
            if (const std::optional<Qt::Alignment> a = alignmentOf(w)) {
                // Drops the vertical part: a label's usual AlignLeft with AlignVCenter compares as
                // AlignLeft, which is also what a blank "align" expects.
                const Qt::Alignment horizontal = *a & Qt::AlignHorizontal_Mask;
                const Qt::Alignment expected = align == QLatin1String("center") ? Qt::AlignHCenter
                    : align == QLatin1String("right")                           ? Qt::AlignRight
                                                                                : Qt::AlignLeft;
                EXPECT_EQ(horizontal == Qt::AlignLeading ? Qt::AlignLeft : horizontal, expected);
            }
            if (!row["tab"].isEmpty())
                tabs.append({row["tab"].toInt(), name});
        }
        // Sorts by number, so 2 comes before 10, and gaps in the numbering do no harm.
        std::sort(tabs.begin(), tabs.end());
        QStringList expectedChain;
        for (const auto &tab : tabs)
            expectedChain << tab.second;
        EXPECT_EQ(tabChain(form.get(), controls).join(QLatin1Char(' ')).toStdString(), expectedChain.join(QLatin1Char(' ')).toStdString());
    }
}

TEST(CandidateForms, EveryControlTheRulesNameIsOnItsForm)
{
    // A default record is enough, as only the control names in the returned states are checked,
    // not the states themselves.
    domain::MemoryCandidateRecord record;
    const struct {
        const char *form;
        candidate::ControlStates states;
    } pages[] = {
        {"TAB1_PAGE1", candidate::page1States(record)},
        {"TAB1_PAGE3", candidate::page3States(record)},
        {"TAB1_PAGE4", candidate::page4States(record)},
        {"TAB1_PAGE5", candidate::resultPageView(domain::PassFailDecision{})},
    };
    for (const auto &page : pages) {
        std::unique_ptr<QWidget> form = createCandidateForm(QString::fromLatin1(page.form));
        const QHash<QString, QWidget *> controls = formControls(form.get());
        for (const auto &[name, state] : page.states)
            EXPECT_TRUE(controls.contains(name)) << page.form << " " << qPrintable(name);
    }
    // A missing field gives a null pointer, which qobject_cast passes on, so absence and a wrong
    // class both fail here.
    for (int page : {1, 3}) {
        std::unique_ptr<QWidget> form = createCandidateForm(QStringLiteral("TAB1_PAGE%1").arg(page));
        const QHash<QString, QWidget *> controls = formControls(form.get());
        for (const QString &field : candidate::checkedMarkFields(page))
            EXPECT_TRUE(qobject_cast<SLESTANDARD *>(controls.value(field))) << qPrintable(field);
    }
    // Coloured fields may be any kind of line edit, a wider condition than for the checked marks
    // above.
    for (int page : {1, 3, 4}) {
        std::unique_ptr<QWidget> form = createCandidateForm(QStringLiteral("TAB1_PAGE%1").arg(page));
        const QHash<QString, QWidget *> controls = formControls(form.get());
        for (const QString &field : candidate::colouredFields(page))
            EXPECT_TRUE(qobject_cast<QLineEdit *>(controls.value(field))) << qPrintable(field);
    }
}
