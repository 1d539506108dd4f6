// The print button of the candidate window's result page ("Ergebnis /
// Zeugnis"): the certificate selection first; a cancel ends everything;
// otherwise the record being edited is written, every candidate is
// recalculated, the window stays on its candidate and the certificate
// command runs with the dialog's choice.
#include "candidate/windows/dtafenster.h"
#include "platform/report/windows/formoutput.h"
#include "print/windows/certificatecommand.h"

#include "../certificatefolder.h"
#include "pdftools.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

class CertificateWindowTest : public certtest::CertificateFolderTest {
protected:
    void SetUp() override
    {
        CertificateFolderTest::SetUp();
        QDir(mData.path()).mkpath(QStringLiteral("Formulare"));
        QDir(mData.path()).mkpath(QStringLiteral("Zeugnisse"));
        SETGLOBAL(QStringLiteral("CFORMPFAD"), dataFolder() + QStringLiteral("Formulare/"));
        SETGLOBAL(QStringLiteral("CZEUGNISPFAD"), dataFolder() + QStringLiteral("Zeugnisse/"));
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
        SETGLOBAL(QStringLiteral("CPRUEFUNGSJAHR"), QStringLiteral("2026"));
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
        SETGLOBAL(QStringLiteral("LFOCUS"), true);
        writeIni(QStringLiteral("Schulleiter=Dr. Maier\r\nVorsitz=Frau Roth\r\nSchuljahr=2025/2026\r\n"));
        DTAFENSTER::setPrintCommand([](DTAFENSTER &window, int page) {
            if (page == 5)
                print::certificatePrint(&window, window.server());
        });
    }
    void TearDown() override
    {
        DTAFENSTER::setPrintCommand({});
        print::setCertificateDialogHook({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char *key : {"CFORMPFAD", "CZEUGNISPFAD", "CPRGPFAD", "CPRUEFUNGSJAHR", "DATSORT"})
            SETGLOBAL(QString::fromLatin1(key), QString());
        CertificateFolderTest::TearDown();
    }
    QByteArray candidatesHash() const
    {
        QFile f(QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.dbf")));
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }
    QString pdfFolder() const { return dataFolder() + QStringLiteral("Zeugnisse/"); }
};

} // namespace

TEST_F(CertificateWindowTest, ResultPagePrintsTheCertificateOfTheChoice)
{
    auto *window = new DTAFENSTER(nullptr, std::make_unique<dbf::DBSERVER>(
                                               QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.dbf"))));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->tabs()->setCurrentIndex(4);
    ASSERT_EQ(window->pageNumber(), 5);
    ASSERT_TRUE(window->server().GOTO(1));
    auto *button = qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHDRUCKEN")));
    ASSERT_NE(button, nullptr);

    // A cancel in the dialog: nothing is written, calculated or printed.
    int asked = 0;
    print::setCertificateDialogHook([&asked](print::DLGDRUCKZEUGNIS &) -> std::optional<print::CertificateChoice> {
        ++asked;
        return std::nullopt;
    });
    const QByteArray before = candidatesHash();
    button->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(mUi.progressCaptions.isEmpty());
    EXPECT_EQ(candidatesHash(), before);
    EXPECT_FALSE(QFile::exists(machineFolder() + QStringLiteral("HSPruef.DBF")));
    EXPECT_TRUE(QDir(pdfFolder()).entryList(QDir::Files).isEmpty());

    // The place of birth edited in the window and not yet saved reaches the
    // certificate: the record is written before the work file is filled.
    ASSERT_TRUE(window->server().FIELDPUT(QStringLiteral("GEBURTSORT"), QStringLiteral("Ulm-Söflingen")).isValid());
    print::setCertificateDialogHook([&asked](print::DLGDRUCKZEUGNIS &dialog) -> std::optional<print::CertificateChoice> {
        ++asked;
        // The user ticks "PDF/A-Export" and leaves "aktueller Schüler".
        QTest::mouseClick(dialog.findChild<QCheckBox *>(QStringLiteral("CHKPDF")), Qt::LeftButton);
        return dialog.choice();
    });
    button->click();
    EXPECT_EQ(asked, 2);
    // Every candidate recalculated, then the certificates.
    ASSERT_FALSE(mUi.progressCaptions.isEmpty());
    EXPECT_EQ(mUi.progressCaptions.first(), QStringLiteral("Notenberechnung"));
    EXPECT_EQ(window->server().RECNO(), 1u);
    const QString pdf = pdfFolder() + QStringLiteral("2026_Abschluss_ohneBeiblatt_9a_Zander_Paul.PDF");
    ASSERT_TRUE(QFile::exists(pdf)) << QDir(pdfFolder()).entryList().join(' ').toStdString();
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Abfrage"));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        EXPECT_EQ(pdftools::pageCount(pdf), 1);  // the current candidate, not the namesake in 9
        const QString text = pdftools::text(pdf).value_or(QString());
        EXPECT_TRUE(text.contains(QStringLiteral("in Ulm-Söflingen"))) << text.toStdString();
    }
    dbf::DBSERVER reader(QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.dbf")), true, true);
    ASSERT_TRUE(reader.GOTO(1));
    EXPECT_EQ(reader.FIELDGET(QStringLiteral("GEBURTSORT")).toString().trimmed(), QStringLiteral("Ulm-Söflingen"));
    window->close();
}
