// The start dialog of the ASV-BW import on the X11 platform: its texts,
// check boxes and buttons shown whole.
#include "screenshot.h"

#include "transfer/windows/dlgstartasv.h"

namespace {

TEST(AsvScreenshot, OfTheStartDialog)
{
    QV_NEED_X11();
    DLGSTARTASV w(nullptr);
    ASSERT_TRUE(screenshot::showAndWait(w));
    screenshot::expectControls<QWidget>(w, {QStringLiteral("FIXEDTEXT1"), QStringLiteral("FIXEDTEXT2"),
                                            QStringLiteral("CHKMUTTERSPRACHE"), QStringLiteral("CHKSCHULPFLICHT"),
                                            QStringLiteral("CHKSTATUS"), QStringLiteral("PSHEINLESEN"),
                                            QStringLiteral("PSHCANCEL")});
    screenshot::expectNothingClipped(w);
    screenshot::expectTextsFit(w);
    screenshot::save(w, "dlgstartasv");
}

} // namespace
