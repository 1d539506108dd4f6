/*
 * Takes description, kind and file name of one document entry and ends with 1 once both texts are
 * filled, or with 2. It stores nothing itself: the caller presets the edits, runs the dialog and
 * reads the values back. The file can be typed or picked through a replaceable chooser, which is
 * shared by all instances of the dialog.
 */
#include "mail/windows/dlgneuausdruck.h"

#include "base/globalstore.h"
#include "mail/documententries.h"
#include "platform/system/userinterface.h"
#include "ui/sefiledialog.h"

#include "ui_dlgneuausdruck_vo.h"

#include <QFileInfo>

namespace {

DLGNEUAUSDRUCK::FileChooser &fileChooser()
{
    // Empty until setFileChooser is called; an empty function makes PSHPFAD use the real dialog.
    static DLGNEUAUSDRUCK::FileChooser chooser;
    return chooser;
}

QString chooseWithDialog(QWidget *owner, const QString &filter, const QString &folder)
{
    // The chooser opens in the texts folder by its own path; the program's
    // current directory is never changed.
    SEFILEDIALOG dialog(owner, folder + filter);
    dialog.setWindowTitle(QStringLiteral("Zuständige Text-Datei auswählen..."));
    dialog.setINITIALDIRECTORY(folder);
    // The patterns are upper case; document names on Linux often are not.
    dialog.setNameFilter(filter + u' ' + filter.toLower());
    return dialog.SHOW() ? dialog.FILENAME() : QString();
}

} // namespace

void DLGNEUAUSDRUCK::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

DLGNEUAUSDRUCK::DLGNEUAUSDRUCK(QWidget *owner, std::function<void(const QString &)> help)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGNEUAUSDRUCK_VO>()), mHelp(std::move(help))
{
    mUi->setupUi(this);
    // One kind is preselected, so that ART has a caption to return from the start.
    mUi->RBDART2->setChecked(true);
    mUi->SLEBESCHREIB->setFocus();
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGNEUAUSDRUCK::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGNEUAUSDRUCK::PSHCANCEL);
    connect(mUi->PSHHILFE, &QPushButton::clicked, this, &DLGNEUAUSDRUCK::PSHHILFE);
    connect(mUi->PSHPFAD, &QPushButton::clicked, this, &DLGNEUAUSDRUCK::PSHPFAD);
}

DLGNEUAUSDRUCK::~DLGNEUAUSDRUCK() = default;

QString DLGNEUAUSDRUCK::BESCHREIBUNG() const
{
    return mUi->SLEBESCHREIB->text();
}

void DLGNEUAUSDRUCK::setBESCHREIBUNG(const QString &text)
{
    mUi->SLEBESCHREIB->setText(text);
}

QString DLGNEUAUSDRUCK::DATEI() const
{
    return mUi->SLEDATEINAME->text();
}

void DLGNEUAUSDRUCK::setDATEI(const QString &text)
{
    mUi->SLEDATEINAME->setText(text);
}

QString DLGNEUAUSDRUCK::ART() const
{
    // The captions of the form serve as values: they go to mail::documentFilter and into the saved
    // entry, so a new caption in the form changes what both receive.
    if (mUi->RBDART2->isChecked())
        return mUi->RBDART2->text();
    if (mUi->RBDART3->isChecked())
        return mUi->RBDART3->text();
    return {};
}

void DLGNEUAUSDRUCK::PSHOK()
{
    if (mUi->SLEDATEINAME->text().isEmpty() || mUi->SLEBESCHREIB->text().isEmpty()) {
        UserInterface::current().warning(QStringLiteral("Hinweis"),
                                         QStringLiteral("Beschreibung und Dateiname müssen eingegeben werden!"));
        // The focus goes to the first empty edit; with both empty that is the description.
        if (mUi->SLEBESCHREIB->text().isEmpty())
            mUi->SLEBESCHREIB->setFocus();
        else
            mUi->SLEDATEINAME->setFocus();
        return;
    }
    done(1);
}

void DLGNEUAUSDRUCK::PSHCANCEL()
{
    done(2);
}

void DLGNEUAUSDRUCK::reject()
{
    // The result must be 2: QDialog's own reject gives 0, and the list window saves the entry on
    // anything but 2.
    PSHCANCEL();
}

void DLGNEUAUSDRUCK::PSHHILFE()
{
    if (mHelp)
        mHelp(QStringLiteral("Eingene Ausdrucke"));
}

void DLGNEUAUSDRUCK::PSHPFAD()
{
    const QString filter = mail::documentFilter(ART());
    QString folder = globalText(QStringLiteral("CTEXTPFAD"));
    // An empty path stays empty, since a slash alone would mean the root folder.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString chosen = fileChooser() ? fileChooser()(this, filter, folder) : chooseWithDialog(this, filter, folder);
    // Only the bare name is kept: "/texte/brief.abc" becomes "brief.abc". An empty answer leaves
    // the edit as it was.
    if (!chosen.isEmpty())
        mUi->SLEDATEINAME->setText(QFileInfo(chosen).fileName());
    // Enter in a QDialog clicks the default button, so "..." gives up that role before the focus
    // moves to the file name.
    mUi->PSHPFAD->setDefault(false);
    mUi->SLEDATEINAME->setFocus();
}
