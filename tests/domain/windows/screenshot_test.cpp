#include "candidatefolder.h"
#include "fakeowner.h"

#include "domain/windows/dtanoteneingabe.h"

#include <QDir>
#include <QPixmap>

using namespace windowtest;

namespace {

class Screenshot : public CandidateFolderTest {};

// Renders the subject-wise grid on the demo class into a PNG beside the
// build, for a look at the layout.
TEST_F(Screenshot, SubjectWiseGrid)
{
    FakeOwner owner;
    auto *window = new DTANOTENEINGABE(&owner, DTANOTENEINGABE::MarkKind::Year, {QStringLiteral("DEUJ")}, QStringLiteral(".T.=.T."));
    window->setWindowTitle(QStringLiteral("Jahresleistung: Deutsch (4)"));
    window->show();
    QApplication::processEvents();
    const QPixmap picture = window->grab();
    EXPECT_FALSE(picture.isNull());
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(picture.save(QStringLiteral(SCREENSHOT_DIR "/dtanoteneingabe.png")));
    window->close();
}

} // namespace
