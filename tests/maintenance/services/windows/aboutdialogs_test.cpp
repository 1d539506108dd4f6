// The about and hotline dialogs show the store's values and the product settings.
#include "maintenance/services/windows/aboutdialogs.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Builds both dialogs with a settings lookup that answers every key with the key itself in angle
// brackets, so that a label reveals which setting it was filled from. The about dialog also takes
// four values through setters before it is shown. Each test reads the labels by object name and
// finally clicks the OK button, which has to hide the dialog.
QString text(QWidget &w, const char *name)
{
    auto *label = w.findChild<QLabel *>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    // A missing label has already been reported as a failure; the empty string lets the remaining
    // checks run instead of crashing on a null pointer.
    return label ? label->text() : QString();
}

// For the key HotlineFax the result is "<HotlineFax>", so a label filled from the wrong key shows
// at once.
ProductSetting fakeProduct()
{
    return [](const QString &key) { return QStringLiteral("<") + key + QStringLiteral(">"); };
}

TEST(AboutDialogs, AboutShowsNameVersionDateAndContacts)
{
    DLGHELPABOUT dialog(nullptr, fakeProduct());
    dialog.setAPPLICATION(QStringLiteral("QV-Prüf-HS"));
    dialog.setVERSION(QStringLiteral("13.1.001"));
    dialog.setERSTELLUNG(QStringLiteral("(17.12.2026)"));
    dialog.setCOPYRIGHT(QStringLiteral("Eigene Zeichnung"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Über QV-Prüf-HS"));
    EXPECT_EQ(text(dialog, "FTAPPLICATION"), QStringLiteral("QV-Prüf-HS"));
    EXPECT_EQ(text(dialog, "FTVERSION"), QStringLiteral("13.1.001"));
    EXPECT_EQ(text(dialog, "CERSTELLUNG"), QStringLiteral("(17.12.2026)"));
    EXPECT_EQ(text(dialog, "FTCOPYRIGHT"), QStringLiteral("Eigene Zeichnung"));
    // From here on the texts come from the lookup and not from the setters above.
    EXPECT_EQ(text(dialog, "FIXEDTEXT14"), QStringLiteral("<HerstellerName>"));
    EXPECT_EQ(text(dialog, "TXT5"), QStringLiteral("Telefon: <HotlineTelefon>"));
    EXPECT_EQ(text(dialog, "TXT6"), QStringLiteral("FAX: <HotlineFax>"));
    EXPECT_EQ(text(dialog, "TXT7"), QStringLiteral("E-Mail: <HotlineMail>"));
    EXPECT_EQ(dialog.findChild<QGroupBox *>(QStringLiteral("GROUPBOX4"))->title(), QStringLiteral("Report-/Druckmodul"));
    EXPECT_FALSE(text(dialog, "LL_COPYRIGHT").contains(QStringLiteral("List")));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    // The dialog was opened with show and not exec, so its visibility tells whether the button
    // closed it.
    EXPECT_FALSE(dialog.isVisible());
}

TEST(AboutDialogs, HotlineShowsTheSupportTexts)
{
    HOTLINE dialog(nullptr, fakeProduct());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Hotline-Info"));
    // This dialog uses the label names TXT5 and TXT6 as well, but with other keys: the fax number
    // comes from SupportFax here and from HotlineFax in the about dialog.
    EXPECT_EQ(text(dialog, "TXT5"), QStringLiteral("Per Brief oder per FAX: <SupportFax>"));
    EXPECT_EQ(text(dialog, "TXT6"), QStringLiteral("Hotline-Tel.Nr.: <HotlineTelefon>"));
    EXPECT_EQ(text(dialog, "FIXEDTEXT7"), QStringLiteral("und"));
    EXPECT_EQ(dialog.findChild<QGroupBox *>(QStringLiteral("FRM2"))->title(), QStringLiteral("VENDRANO im Internet"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("PBOK")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
