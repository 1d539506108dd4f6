/*
 * Lets the user pick a DBF table and edit its fields freely in a grid. FREIERZUGRIFF hides the
 * shell's toolbar, asks for the file, opens it and hands the server over to a new window, which
 * owns it from then on. The toolbar returns either on a failed or cancelled start or when the
 * window closes. Typed numbers and dates pass checkTypedValue before they are accepted. The file
 * dialog and the screen width can each be replaced by a function set from outside.
 */
#include "masterdata/windows/dtwfreebrowser.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "ui/casefreefilter.h"
#include "ui/core/fieldvalue.h"
#include "ui/grid/bbrowser.h"

#include "ui_dtwfreebrowser_vo.h"

#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

namespace {

// Returns a reference to a static that is created on first use, so the setter below assigns
// straight into it. An empty function means the standard dialog is used.
std::function<QString(QWidget *, const QString &, const QString &)> &fileChooser()
{
    static std::function<QString(QWidget *, const QString &, const QString &)> chooser;
    return chooser;
}

std::function<int()> &screenWidth()
{
    static std::function<int()> provider;
    return provider;
}

QString chooseTable(QWidget *owner, const QString &caption, const QString &folder)
{
    if (fileChooser())
        return fileChooser()(owner, caption, folder);
    // Table names come in any letter case.
    return QFileDialog::getOpenFileName(owner, caption, folder,
                                        caseFreeNameFilter({QStringLiteral("*.dbf")}, QStringLiteral("Datenbanken (*.dbf)")),
                                        nullptr, QFileDialog::HideNameFilterDetails);
}

int currentScreenWidth()
{
    if (screenWidth())
        return screenWidth()();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the fallback is 1024, which is just wide enough that FREIERZUGRIFF does not
    // maximize the window.
    return screen ? screen->geometry().width() : 1024;
}

// Opens the chosen table shared; Bestand.dbf of the school-records program
// walks the order "Bereich" of Bestand.cdx in its folder.
std::unique_ptr<dbf::DBSERVER> openTable(const QString &path)
{
    auto server = std::make_unique<dbf::DBSERVER>(path, true, false);
    if (!server->USED())
        return nullptr;
    // The comparison ignores letter case. If the index or its order cannot be set, the whole
    // opening counts as failed and the table is not shown in natural order instead.
    if (path.toUpper().contains(QLatin1String("BESTAND.DBF"))) {
        const QString index = pathresolver::resolveIn(QFileInfo(path).absolutePath(), QStringLiteral("Bestand.cdx"));
        if (!server->SETINDEX(index) || !server->SETORDER(QStringLiteral("Bereich"), index))
            return nullptr;
    }
    return server;
}

// A typed number, date or logical that the field cannot hold is refused
// with a message naming the field; texts are cut to the field by the engine.
std::optional<bool> checkTypedValue(CellEditEvent &event)
{
    // No value means this check has no objection; false refuses the entry, after the message has
    // been shown.
    if (event.mode != BBROWSER::kEditCheck || !event.server)
        return std::nullopt;
    const int position = event.server->FIELDPOS(event.field);
    // Field positions count from 1, so 0 means the table has no such field.
    if (position == 0)
        return std::nullopt;
    UiFieldSpec spec;
    spec.type = QChar::fromLatin1(event.server->FIELDINFO(dbf::DBS_TYPE, position).toString().at(0).toLatin1());
    spec.length = event.server->FIELDINFO(dbf::DBS_LEN, position).toInt();
    spec.decimals = event.server->FIELDINFO(dbf::DBS_DEC, position).toInt();
    // Only numbers and dates are checked; other types, logical fields included, leave here without
    // an objection.
    if (spec.type != QLatin1Char('N') && spec.type != QLatin1Char('F') && spec.type != QLatin1Char('D'))
        return std::nullopt;
    // Type F is passed on as N, so both kinds of number are parsed by the same rule.
    const FieldParse parsed = parseFieldText(event.text, UiFieldSpec{spec.type == QLatin1Char('F') ? QChar('N') : spec.type,
                                                                    spec.length, spec.decimals, QString()});
    QString reason = parsed.error;
    // The number is written out as the field would store it, and sign and decimal point count
    // towards the length. With length 5 and 2 decimals, 99.5 becomes "99.50" and fits, while 999.5
    // becomes "999.50", six characters, and is refused. An entry without a value skips this test.
    if (reason.isEmpty() && spec.type != QLatin1Char('D') && parsed.value.isValid()) {
        const QString digits = QString::number(parsed.value.toDouble(), 'f', spec.decimals);
        if (digits.size() > spec.length)
            reason = QStringLiteral("Die Zahl hat mehr als %1 Stellen.").arg(spec.length);
    }
    if (reason.isEmpty())
        return std::nullopt;
    UserInterface::current().error(QStringLiteral("Freier Zugriff"),
                                   QStringLiteral("Der Wert \"%1\" passt nicht in das Feld %2: %3")
                                       .arg(event.text.trimmed(), event.field, reason));
    return false;
}

} // namespace

// Setting an empty function brings the standard dialog back. A chooser gets owner, caption and
// start folder, and returns an empty path for a cancelled choice.
void setFreeAccessFileChooser(std::function<QString(QWidget *, const QString &, const QString &)> chooser)
{
    fileChooser() = std::move(chooser);
}

void setScreenWidthProvider(std::function<int()> provider)
{
    screenWidth() = std::move(provider);
}

DTWFREEBROWSER::DTWFREEBROWSER(ShellAccess &shell, std::unique_ptr<dbf::DBSERVER> server)
    : DTAWINDOW(shell.commandTarget(), DataMenu::MENDATA2), mShell(shell),
      mUi(std::make_unique<Ui::DTWFREEBROWSER_VO>()), mServer(std::move(server))
{
    mUi->setupUi(surface());
    setWindowTitle(QStringLiteral("dtaWindow Caption"));
    BBROWSER *g = mUi->BROWSER;
    g->setCURRENTMODE(BBROWSER::Mode::Cell);
    g->ENABLESELECTOR(true);
    g->BACKGROUNDLIST_ADD(QBrush(QColor(197, 240, 255)));
    g->BACKGROUNDLIST_ADD(QBrush(Qt::white));
    g->setEDITABLE(true);
    if (mServer) {
        QStringList fields;
        for (const dbf::FieldSpec &spec : mServer->DBSTRUCT())
            fields.append(spec.name);
        g->USE(*mServer, fields);
        // The structure is walked a second time because the columns exist only after USE. Logical
        // fields are shown as check boxes.
        for (const dbf::FieldSpec &spec : mServer->DBSTRUCT()) {
            if (GridColumn *column = g->GETCOLUMN(spec.name)) {
                column->editable = true;
                column->checkBox = spec.type == 'L';
            }
        }
        g->RECALCULATE();
        g->setCellEditHandler(&checkTypedValue);
        mServer->GOTOP();
    }
    // The codes are those of move: 0 for the first record, 2 for the last, 1 and -1 for single
    // steps.
    registerMethod(QStringLiteral("GOTOP"), [this] { move(0); });
    registerMethod(QStringLiteral("SKIPNEXT"), [this] { move(1); });
    registerMethod(QStringLiteral("SKIPPREVIOUS"), [this] { move(-1); });
    registerMethod(QStringLiteral("GOBOTTOM"), [this] { move(2); });
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTWFREEBROWSER::PSHCLOSE);
}

DTWFREEBROWSER::~DTWFREEBROWSER()
{
    // The grid is unbound before the table closes, so it never refers to a closed server.
    mUi->BROWSER->UNUSE();
    if (mServer)
        mServer->CLOSE();
}

BBROWSER *DTWFREEBROWSER::BROWSER() const
{
    return mUi->BROWSER;
}

bool DTWFREEBROWSER::move(int how)
{
    if (!mServer)
        return false;
    mUi->BROWSER->commitOpenEditor();
    if (how == 0)
        return mServer->GOTOP();
    if (how == 2)
        return mServer->GOBOTTOM();
    // Single steps go through the grid, whereas the jumps to either end go directly to the server.
    return mUi->BROWSER->SKIP(how);
}

void DTWFREEBROWSER::PSHCLOSE()
{
    // The frame the shell put around the window closes with it.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void DTWFREEBROWSER::closeEvent(QCloseEvent *event)
{
    mUi->BROWSER->commitOpenEditor();
    // The flag lets the toolbar be shown once only, even if the window receives more than one
    // close event.
    if (!mToolbarBack) {
        mToolbarBack = true;
        mShell.showToolbar();
    }
    event->accept();
}

DTWFREEBROWSER *FREIERZUGRIFF(ShellAccess &shell)
{
    const QString folder = globalText(QStringLiteral("CDATPFAD"));
    // From here each way out has to bring the toolbar back: the two early returns do it
    // themselves, and after a successful start closeEvent does.
    shell.hideToolbar();
    const QString path = chooseTable(shell.shellWindow(), QStringLiteral("Wählen Sie eine Datenbank aus..."), folder);
    if (path.isEmpty()) {
        shell.showToolbar();
        return nullptr;
    }
    std::unique_ptr<dbf::DBSERVER> server = openTable(path);
    if (!server) {
        UserInterface::current().information(QStringLiteral("Datenbank öffnen"),
                                             QStringLiteral("Die Datenbank\r\n") + path
                                                 + QStringLiteral("\r\nkonnte nicht geöffnet werden."));
        shell.showToolbar();
        return nullptr;
    }
    auto *window = new DTWFREEBROWSER(shell, std::move(server));
    // The window deletes itself when it closes, so the returned pointer is valid only until then
    // and the caller must not delete it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Freier Zugriff: ") + path);
    shell.addDataWindow(window);
    if (currentScreenWidth() < 1024) {
        // The frame exists only once the shell has added the window, so this has to follow
        // addDataWindow. On a screen 800 pixels wide the frame is maximized, or the window itself
        // if it has no parent; at 1024 the size is left alone.
        QWidget *frame = window->parentWidget() ? window->parentWidget() : window;
        frame->showMaximized();
    }
    return window;
}
