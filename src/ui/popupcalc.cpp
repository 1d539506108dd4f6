/*
 * Puts a keypad and an editable display in front of a CalcEngine that does the arithmetic. Before
 * an engine call the display text is copied into the engine, and refresh() copies the engine's
 * display and memory line back, so typing and clicking work on the same number. While mNormalising
 * is set, editChanged() ignores text changes, because the program makes them itself. Saving closes
 * the dialog with 1 and the engine's result in mExport, quitting with 0.
 */
#include "ui/popupcalc.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

CALCSINGLELINEEDIT::CALCSINGLELINEEDIT(POPUPCALC *calc, QWidget *parent) : QLineEdit(parent), mCalc(calc) {}

void CALCSINGLELINEEDIT::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter works as the = key and is not handed on, so the dialog does not see it.
        mCalc->DOOPERATION(QLatin1Char('='));
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        mCalc->reject();
        return;
    }
    const QString t = event->text();
    // Backspace is tested by its key code because its text is no printable character. AUTOCLEAR()
    // has to run before the key is inserted, so that the engine can change the display first.
    if (event->key() == Qt::Key_Backspace || (!t.isEmpty() && QStringLiteral("0123456789.,").contains(t[0]))) {
        mCalc->AUTOCLEAR();
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Only these operators can be typed. A typed ^ or % is swallowed below, although both have a
    // button.
    if (!t.isEmpty() && QStringLiteral("cC+*-/=").contains(t[0])) {
        mCalc->DOOPERATION(t[0]);
        return;
    }
    if (!t.isEmpty() && t[0].isPrint())
        return;  // other characters are swallowed
    // Keys without printable text, such as the arrows and Home, keep their usual effect in the
    // line edit.
    QLineEdit::keyPressEvent(event);
}

POPUPCALC::POPUPCALC(QWidget *owner, const QString &initialValue) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Calculator"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(190, 220, 190));
    setPalette(pal);
    setAutoFillBackground(true);

    auto *grid = new QGridLayout(this);
    mDisplay = new CALCSINGLELINEEDIT(this, this);
    mDisplay->setObjectName(QStringLiteral("DISPLAYZ"));
    mDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont displayFont = mDisplay->font();
    displayFont.setPointSize(10);
    mDisplay->setFont(displayFont);
    QPalette dpal = mDisplay->palette();
    dpal.setColor(QPalette::Text, QColor(0, 0, 255));
    mDisplay->setPalette(dpal);
    grid->addWidget(mDisplay, 0, 0, 1, 5);
    mMemory = new QLabel(QStringLiteral("Memory Contents"), this);
    mMemory->setObjectName(QStringLiteral("MEMTEXT"));
    mMemory->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(mMemory, 1, 1, 1, 4);

    // Makers of click handlers. op sends a character through DOOPERATION(), as typed operators do;
    // digit and plain put the same copy-in and refresh() steps around a direct engine call.
    auto op = [this](char c) { return [this, c] { DOOPERATION(QLatin1Char(c)); }; };
    auto digit = [this](char c) {
        return [this, c] {
            syncFromDisplay();
            mEngine.digitKey(QLatin1Char(c));
            refresh();
        };
    };
    auto plain = [this](void (CalcEngine::*f)()) {
        return [this, f] {
            syncFromDisplay();
            (mEngine.*f)();
            refresh();
        };
    };
    addKey(QStringLiteral("MR"), QStringLiteral("BMEMRECALL"), 2, 0, 1, 1, plain(&CalcEngine::BMEMRECALL));
    addKey(QStringLiteral("M+"), QStringLiteral("BMEMPLUS"), 2, 1, 1, 1, plain(&CalcEngine::BMEMPLUS));
    addKey(QStringLiteral("M-"), QStringLiteral("BMEMMINUS"), 2, 2, 1, 1, plain(&CalcEngine::BMEMMINUS));
    addKey(QStringLiteral("Mx"), QStringLiteral("BMEMTIMES"), 2, 3, 1, 1, plain(&CalcEngine::BMEMTIMES));
    addKey(QStringLiteral("MC"), QStringLiteral("BMEMCLEAR"), 2, 4, 1, 1, plain(&CalcEngine::BMEMCLEAR));
    addKey(QStringLiteral("^"), QStringLiteral("BPOWER"), 3, 0, 1, 1, op('^'));
    addKey(QStringLiteral("%"), QStringLiteral("BPERCENT"), 3, 1, 1, 1, op('%'));
    addKey(QStringLiteral("+/-"), QStringLiteral("BPLUSMINUS"), 3, 2, 1, 1, plain(&CalcEngine::plusMinusKey));
    addKey(QStringLiteral("Sq"), QStringLiteral("BSQUAREROOT"), 3, 3, 1, 1, op('S'));
    addKey(QStringLiteral("1/x"), QStringLiteral("BINVERT"), 3, 4, 1, 1, op('I'));
    addKey(QStringLiteral("7"), QStringLiteral("B7"), 4, 0, 1, 1, digit('7'));
    addKey(QStringLiteral("8"), QStringLiteral("B8"), 4, 1, 1, 1, digit('8'));
    addKey(QStringLiteral("9"), QStringLiteral("B9"), 4, 2, 1, 1, digit('9'));
    addKey(QStringLiteral("x"), QStringLiteral("BTIMES"), 4, 3, 1, 1, op('*'));
    addKey(QStringLiteral("CE"), QStringLiteral("BCLEARENTRY"), 4, 4, 1, 1, plain(&CalcEngine::BCLEARENTRY));
    addKey(QStringLiteral("4"), QStringLiteral("B4"), 5, 0, 1, 1, digit('4'));
    addKey(QStringLiteral("5"), QStringLiteral("B5"), 5, 1, 1, 1, digit('5'));
    addKey(QStringLiteral("6"), QStringLiteral("B6"), 5, 2, 1, 1, digit('6'));
    addKey(QStringLiteral("/"), QStringLiteral("BDIVIDE"), 5, 3, 1, 1, op('/'));
    addKey(QStringLiteral("C"), QStringLiteral("BCLEAR"), 5, 4, 1, 1, plain(&CalcEngine::BCLEAR));
    addKey(QStringLiteral("1"), QStringLiteral("B1"), 6, 0, 1, 1, digit('1'));
    addKey(QStringLiteral("2"), QStringLiteral("B2"), 6, 1, 1, 1, digit('2'));
    addKey(QStringLiteral("3"), QStringLiteral("B3"), 6, 2, 1, 1, digit('3'));
    addKey(QStringLiteral("-"), QStringLiteral("BMINUS"), 6, 3, 1, 1, op('-'));
    // The four numbers are row, column, row span and column span: = fills rows 6 and 7 of column
    // 4, and 0 fills columns 0 and 1, so the dot starts in column 2.
    addKey(QStringLiteral("="), QStringLiteral("BEQUALS"), 6, 4, 2, 1, op('='));
    addKey(QStringLiteral("0"), QStringLiteral("B0"), 7, 0, 1, 2, digit('0'));
    addKey(QStringLiteral("."), QStringLiteral("BDOT"), 7, 2, 1, 1, plain(&CalcEngine::dotKey));
    addKey(QStringLiteral("+"), QStringLiteral("BPLUS"), 7, 3, 1, 1, op('+'));
    addKey(QStringLiteral("QUIT"), QStringLiteral("QUITBUTTON"), 8, 0, 1, 2, [this] { QUITBUTTON(); });
    addKey(QStringLiteral("SAVE/EXIT"), QStringLiteral("SAVEEXITBUTTON"), 8, 3, 1, 2, [this] { SAVEEXITBUTTON(); });

    connect(mDisplay, &QLineEdit::textChanged, this, [this] { editChanged(); });

    if (!initialValue.isEmpty()) {
        // Converted to a number and back, so the display starts in the engine's own notation. An
        // empty value leaves the engine's initial display.
        mEngine.display = mEngine.FLOATTOSTRING(mEngine.STRINGTOFLOAT(initialValue));
    }
    // Needed without an initial value too, since it replaces the label's placeholder text with the
    // engine's memory line.
    refresh();
}

QPushButton *POPUPCALC::addKey(const QString &caption, const QString &name, int row, int column, int rowSpan,
                               int columnSpan, std::function<void()> action)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press one
    // of them.
    b->setAutoDefault(false);
    b->setDefault(false);
    // Digits and the dot are flat, the other names starting with B get the bold font, and
    // QUITBUTTON and SAVEEXITBUTTON match neither test and keep the default look.
    if (caption.size() == 1 && (caption[0].isDigit() || caption == QLatin1String(".")))
        b->setFlat(true);
    else if (name.startsWith(QLatin1Char('B'))) {
        QFont f(QStringLiteral("Times New Roman"), 10);
        f.setBold(true);
        b->setFont(f);
    }
    // The grid must be the dialog's layout before the first key is added, or this cast gives null.
    qobject_cast<QGridLayout *>(layout())->addWidget(b, row, column, rowSpan, columnSpan);
    connect(b, &QPushButton::clicked, this, std::move(action));
    return b;
}

QPushButton *POPUPCALC::key(const QString &caption) const
{
    // Captions are compared exactly, so multiplication is found under x, not under *.
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

QString POPUPCALC::memoryText() const { return mMemory->text(); }

void POPUPCALC::syncFromDisplay() { mEngine.display = mDisplay->text(); }

void POPUPCALC::refresh()
{
    // The guard keeps editChanged() from normalising text that comes from the engine.
    mNormalising = true;
    if (mDisplay->text() != mEngine.display)
        mDisplay->setText(mEngine.display);
    mNormalising = false;
    mMemory->setText(mEngine.memoryLine);
    // A click moves the focus to the button; it goes back to the display so that typing can
    // continue at the end of the number.
    mDisplay->setFocus();
    mDisplay->setCursorPosition(mDisplay->text().size());
}

void POPUPCALC::editChanged()
{
    if (mNormalising)
        return;
    QString text = mDisplay->text();
    int caret = mDisplay->cursorPosition();
    // Works on copies of text and caret and may change both. The engine gets the result even when
    // the display needs no correction.
    CalcEngine::normaliseDisplay(text, caret);
    mEngine.display = text;
    if (text != mDisplay->text()) {
        // Without the flag setText() would enter this slot again. It also puts the caret at the
        // end, so the caret is set afterwards.
        mNormalising = true;
        mDisplay->setText(text);
        mDisplay->setCursorPosition(caret);
        mNormalising = false;
    }
}

void POPUPCALC::AUTOCLEAR()
{
    syncFromDisplay();
    mEngine.AUTOCLEAR();
    // Not done through refresh(), as only the display text has to change before the pending key
    // goes in.
    mNormalising = true;
    mDisplay->setText(mEngine.display);
    mNormalising = false;
}

void POPUPCALC::DOOPERATION(QChar op)
{
    syncFromDisplay();
    mEngine.DOOPERATION(op);
    refresh();
}

void POPUPCALC::SAVEEXITBUTTON()
{
    // A number typed without a closing = is still only in the display, so it is copied over before
    // the engine makes the result.
    syncFromDisplay();
    mExport = mEngine.saveExit();
    // 1 is QDialog::Accepted, so exec() tells the caller that there is a value to take;
    // QUITBUTTON() gives 0, Rejected.
    done(1);
}

void POPUPCALC::QUITBUTTON()
{
    mExport.clear();
    done(0);
}
