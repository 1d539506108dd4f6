/*
 * Runs N_CHECK2 over a table of marks and compares the returned verdict, the field's base colour
 * and the tones counted by a recording user interface. Each case gets a fresh recorder and line
 * edit, so no count or colour carries over.
 */
#include "domain/windows/markcheckedit.h"
#include "recordinguserinterface.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(MarkCheckEdit, ColoursTheFieldByTheVerdict)
{
    // Differs from white and red, so a field left alone, as for 0.0, shows up.
    const QColor unset(10, 20, 30);
    const struct {
        double mark;
        bool valid;
        QColor background;
        int tones;
    } cases[] = {{0.0, true, unset, 0},     {1.0, true, Qt::white, 0}, {6.0, true, Qt::white, 0},
                 {3.7, true, Qt::white, 0}, {0.9, false, Qt::red, 1},  {6.01, false, Qt::red, 1},
                 {-2.0, false, Qt::red, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mark);
        RecordingUserInterface ui;
        QLineEdit edit;
        QPalette palette = edit.palette();
        palette.setColor(QPalette::Base, unset);
        edit.setPalette(palette);
        EXPECT_EQ(N_CHECK2(c.mark, &edit), c.valid);
        EXPECT_EQ(edit.palette().color(QPalette::Base), c.background);
        EXPECT_EQ(edit.palette().brush(QPalette::Base).style(), Qt::SolidPattern);
        // The system's error sound, as N_CHECK plays it.
        EXPECT_EQ(ui.systemErrorTones, c.tones);
        EXPECT_EQ(ui.errorTones, 0);
    }
    // Without a field, verdict and tone must still come.
    RecordingUserInterface ui;
    EXPECT_FALSE(N_CHECK2(7.0, nullptr));
    EXPECT_EQ(ui.systemErrorTones, 1);
}

} // namespace
