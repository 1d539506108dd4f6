// The designer window driven as a user would: the shipped leaving
// certificate opened, an element moved with the arrow keys, a text changed,
// saved and printed.
#include "platform/report/windows/formdesignerwindow.h"

#include "pdftools.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace report;

namespace {

const QString kShipped = QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare");

QList<DesignerVariable> certificateValues()
{
    return {{QStringLiteral("Schuelerdaten.ZUNAME_S"), FormValueType::Text, QStringLiteral("Öztürk")},
            {QStringLiteral("Schuelerdaten.VORNAMEN_S"), FormValueType::Text, QStringLiteral("Ayşe")},
            {QStringLiteral("Sonstiges.BildungsgangID"), FormValueType::Number, QStringLiteral("592")},
            {QStringLiteral("Sonstiges.Ausdruck"), FormValueType::Number, QStringLiteral("0")},
            {QStringLiteral("Noten.DEUTSCH"), FormValueType::Text, QStringLiteral("gut")}};
}

ElementRef findText(const FormDesigner &d, const QString &source)
{
    for (const ElementRef &ref : d.elements())
        if (d.element(ref)->kind == Element::Kind::Text && d.element(ref)->text.source == source)
            return ref;
    return {};
}

QPushButton *button(QWidget &w, const QString &caption)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

TEST(FormDesignerWindow, RoundTripMovesAndChangesTheCertificateAndPrintsIt)
{
    RecordingUserInterface ui;
    QTemporaryDir forms;
    ASSERT_TRUE(QFile::copy(kShipped + QStringLiteral("/hs_abschluss.crd"), forms.filePath(QStringLiteral("hs_abschluss.crd"))));
    QFile::setPermissions(forms.filePath(QStringLiteral("hs_abschluss.crd")), QFile::ReadOwner | QFile::WriteOwner);
    FormDesignerWindow window;
    ASSERT_TRUE(window.open(forms.path(), QStringLiteral("hs_abschluss.crd "), kShipped, certificateValues(), true));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle().left(8), QStringLiteral("Designer"));
    auto *variables = window.findChild<QTreeWidget *>(QStringLiteral("variables"));
    ASSERT_EQ(variables->topLevelItemCount(), 5);
    EXPECT_EQ(variables->topLevelItem(0)->text(0), QStringLiteral("Schuelerdaten"));
    EXPECT_EQ(variables->topLevelItem(0)->text(3), QStringLiteral("Öztürk"));

    FormDesigner &d = window.designer();
    // The shipped certificate opens without a message.
    EXPECT_TRUE(d.messages().isEmpty()) << d.messages().join('\n').toStdString();
    const ElementRef title = findText(d, QStringLiteral("Abschlusszeugnis"));
    ASSERT_TRUE(title.valid());
    const QPointF before(d.element(title)->x, d.element(title)->y);
    // Click into the title, then two steps right and one down.
    DesignerPageView *view = window.pageView();
    const QPointF centre = view->toWidget(d.rectOf(title).center());
    QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_EQ(d.selection(), title);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(d.element(title)->x, before.x() + 1.0);
    EXPECT_DOUBLE_EQ(d.element(title)->y, before.y() + 0.5);

    auto *text = window.findChild<QLineEdit *>(QStringLiteral("text"));
    ASSERT_EQ(text->text(), QStringLiteral("Abschlusszeugnis"));
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("Zeugnis bestanden "));
    // A variable from the panel goes in at the cursor.
    variables->setCurrentItem(variables->topLevelItem(0));
    button(window, QStringLiteral("In Text einfügen"))->click();
    EXPECT_EQ(d.element(title)->text.source, QStringLiteral("Zeugnis bestanden {Schuelerdaten.ZUNAME_S}"));

    // Restricted: no save-as, no open.
    EXPECT_FALSE(button(window, QStringLiteral("Speichern unter..."))->isVisible());
    EXPECT_FALSE(button(window, QStringLiteral("Öffnen..."))->isVisible());

    button(window, QStringLiteral("Speichern"))->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(QFile::exists(forms.filePath(QStringLiteral("hs_abschluss.crd.bak"))));

    // Printed as the certificate run prints it.
    QFile saved(forms.filePath(QStringLiteral("hs_abschluss.crd")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const ReadResult read = readTemplate(saved.readAll());
    ASSERT_EQ(read.status, ReadResult::Status::Ok);
    Record values;
    for (const DesignerVariable &v : certificateValues())
        values.insert(v.name.toUpper(), FormJob::typedValue(v.type, v.value));
    QtTextMeasurer measurer;
    DisplayList pages;
    pages.pages.append(layoutCard(read.report, 0, values, forms.path(), measurer));
    const QString pdf = forms.filePath(QStringLiteral("zeugnis.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(pages, pdf, QStringLiteral("Zeugnis"), true, &error)) << error.toStdString();
    const auto shown = pdftools::text(pdf);
    if (!shown)
        GTEST_SKIP() << "pdftotext missing";
    EXPECT_TRUE(shown->contains(QStringLiteral("Zeugnis bestanden Öztürk")));
    EXPECT_FALSE(shown->contains(QStringLiteral("Abschlusszeugnis")));

    // The shipped form comes back; the edited one stays as the backup.
    button(window, QStringLiteral("Standard wiederherstellen"))->click();
    EXPECT_TRUE(findText(d, QStringLiteral("Abschlusszeugnis")).valid());
}

TEST(FormDesignerWindow, FreeDesignerOffersSaveAsAndOpen)
{
    RecordingUserInterface ui;
    QTemporaryDir forms;
    FormDesignerWindow window;
    // A missing file opens the shipped one.
    ASSERT_TRUE(window.open(forms.path(), QStringLiteral("hs_abschluss.crd"), kShipped, certificateValues(), false));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(button(window, QStringLiteral("Speichern unter..."))->isVisible());
    EXPECT_TRUE(button(window, QStringLiteral("Öffnen..."))->isVisible());
    EXPECT_TRUE(window.designer().saveAs(QStringLiteral("eigenes.crd")));
    EXPECT_TRUE(QFile::exists(forms.filePath(QStringLiteral("eigenes.crd"))));
}
