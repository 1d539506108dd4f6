/*
 * Gives the single-line field, the multi-line field and the combo box one look: focus events
 * switch the palette colour between brushFocus and brushNotFocus. In the single-line field the
 * when block runs on entry, before the text is trimmed and the caret placed, and the valid block
 * runs on leaving and can call the focus back. mRefocusing links the two, so that a forced return
 * skips the entry work. The field specification decides on entry whether typing replaces
 * characters, and keyPressEvent acts on it. Caption menus are only referenced here, not deleted.
 */
#include "ui/slestandard.h"

#include "ui/core/datefunctions.h"
#include "ui/ownermethods.h"
#include "ui/uiglobals.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

void setEditBackground(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, color);
    w->setPalette(pal);
}

namespace {
// Line breaks of a pasted text become blanks in a single-line field.
QString singleLine(QString text)
{
    // The pair is replaced first, so that "a\r\nb" becomes "a b" with one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// The button that Enter presses in field's dialog: the one marked default,
// while it is shown and enabled; nullptr outside dialogs and in dialogs
// without a default button.
QPushButton *dialogDefaultButton(const QWidget *field)
{
    auto *dialog = qobject_cast<QDialog *>(field->window());
    if (!dialog)
        return nullptr;
    const auto buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        // findChildren also reaches into dialogs nested below this one; the window comparison
        // leaves their buttons out. A disabled default button ends the search with nullptr, so no
        // other button takes its place.
        if (button->isDefault() && button->window() == dialog && button->isVisible())
            return button->isEnabled() ? button : nullptr;
    }
    return nullptr;
}
}  // namespace

SLESTANDARD::SLESTANDARD(QWidget *owner) : QLineEdit(owner)
{
    setFont(uiglobals::editFont());
    setEditBackground(this, uiglobals::brushNotFocus());
}

void SLESTANDARD::setPICTURE(const QString &picture)
{
    mPicture = picture;
    // Either the picture or the type of the field is enough to make it a date. The blank after the
    // semicolon is the mask's filler, so an empty date shows as "  .  .    ", the form
    // focusInEvent looks for.
    if (pictureTemplate(picture) == QLatin1String("99.99.9999") || (mSpec && mSpec->isDate()))
        setInputMask(QStringLiteral("99.99.9999; "));
    setModified(false);
}

void SLESTANDARD::setFieldSpec(const std::optional<UiFieldSpec> &spec)
{
    // Stored before setPICTURE is called, because that method asks mSpec whether the field is a
    // date.
    mSpec = spec;
    if (spec && spec->isDate() && inputMask().isEmpty())
        setInputMask(QStringLiteral("99.99.9999; "));
    if (spec && !spec->picture.isEmpty())
        setPICTURE(spec->picture);
}

void SLESTANDARD::setREADONLY(bool readOnly)
{
    setReadOnly(readOnly);
    setBackground(uiglobals::brushNotFocus());
}

SLESTANDARD &SLESTANDARD::SETKEY(int key, Block block)
{
    // Entries are appended and the search stops at the first match, so an earlier block for the
    // same key wins over a later one.
    mKeys.emplace_back(key, std::move(block));
    return *this;
}

SLESTANDARD &SLESTANDARD::SETRIGHTMOUSEKEY(Block block)
{
    mRightMouse = std::move(block);
    return *this;
}

void SLESTANDARD::setContextMenuForCaptions(QMenu *menu)
{
    mCaptionMenu = menu;
    // The ampersand only marks the menu's shortcut letter: "&Good" is pasted as "Good". The text
    // is a copy, so the menu item keeps its own.
    if (menu)
        connect(menu, &QMenu::triggered, this, [this](QAction *a) { pasteCaption(a->text().remove(QLatin1Char('&'))); });
}

void SLESTANDARD::pasteCaption(const QString &caption)
{
    // insert replaces a selection, so the character before the selection's start decides whether a
    // blank is needed. "good" after "very" gives "very good"; at the start of the field no blank
    // is added.
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    const QString before = displayText().left(at);
    const bool blankBefore = before.isEmpty() || before.endsWith(QLatin1Char(' '));
    insert(blankBefore ? caption : QStringLiteral(" ") + caption);
}

void SLESTANDARD::setBackground(const QColor &color) { setEditBackground(this, color); }

void SLESTANDARD::focusInEvent(QFocusEvent *event)
{
    // Runs first, so that a text or read-only state set by the block is already in force for the
    // steps below.
    if (mWhen)
        mWhen(this);
    QLineEdit::focusInEvent(event);
    // The focus is back after a refused entry. The text stays as the user left it, and the colour
    // needs no update because the refused focusOutEvent returned before resetting it.
    if (mRefocusing) {
        mRefocusing = false;
        return;
    }
    const QString shown = displayText();
    const QString t = shown.trimmed();
    if (t.isEmpty() && inputMask().isEmpty()) {
        setText(QString());
        setSelection(0, 0);
    } else if (t == QLatin1String(".  .") || (t.isEmpty() && !inputMask().isEmpty())) {
        setText(QString());  // the mask shows "  .  .    "
        setCursorPosition(0);
    } else if (inputMask().isEmpty()) {
        // Set only on a real difference, because setText clears the modified flag and the undo
        // history.
        if (t != shown)
            setText(t);
        setCursorPosition(t.size());
    } else {
        setCursorPosition(shown.size());
    }
    const bool numericOrDate = mSpec && (mSpec->isNumeric() || mSpec->isDate());
    if (!isReadOnly()) {
        setBackground(uiglobals::brushFocus());
        mOverwrite = numericOrDate;
    } else {
        setBackground(uiglobals::brushNotFocus());
    }
    // Overrides the caret positions chosen above for everything but numbers: text and dates start
    // at the front, while an unmasked number such as "12" keeps the caret behind its last digit.
    if (!mSpec || !mSpec->isNumeric()) {
        deselect();
        setCursorPosition(0);
    }
}

void SLESTANDARD::focusOutEvent(QFocusEvent *event)
{
    if (mValid) {
        QWidget *owner = window();
        if (!mValid(this)) {
            // The properties are written only where the window already has them; setProperty would
            // otherwise create a dynamic property on a window that does not use this protocol.
            if (owner->property("VALID").isValid())
                owner->setProperty("VALID", false);
            if (owner->property("CURRENTCONTROL").isValid())
                owner->setProperty("CURRENTCONTROL", QVariant::fromValue<QObject *>(this));
            mRefocusing = true;
            // The focus change is still under way here, so the return waits for the event loop.
            // Passing this as context drops the call if the field is destroyed first.
            QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
            return;
        }
        if (owner->property("VALID").isValid())
            owner->setProperty("VALID", true);
    }
    QLineEdit::focusOutEvent(event);
    setBackground(uiglobals::brushNotFocus());
}

void SLESTANDARD::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter moves on and, as everywhere in a dialog, still presses the
        // dialog's default button. The button is the one that was default
        // while the focus was here (moving onto another button would make
        // that one the default), and it is pressed after the move so that a
        // handler putting the focus back, after a refused entry, has the last word.
        QPointer<QPushButton> defaultButton = dialogDefaultButton(this);
        focusNextPrevChild(true);
        // Moving the focus can run valid and when blocks. The QPointer turns null if one of them
        // deleted the button, and the enabled state is asked again in case one disabled it.
        if (defaultButton && defaultButton->isEnabled())
            defaultButton->click();
        // The event stays accepted, so the dialog does not handle the same Enter and press the
        // button a second time.
        return;
    }
    case Qt::Key_Down:
        focusNextPrevChild(true);
        return;
    case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
    case Qt::Key_Menu:
        if (mCaptionMenu)
            mCaptionMenu->popup(mapToGlobal(QPoint(0, 0)));
        return;
    case Qt::Key_F1:
        if ((event->modifiers() & Qt::ShiftModifier) && mCaptionMenu) {
            mCaptionMenu->popup(mapToGlobal(QPoint(0, 0)));
            return;
        }
        break;
    default:
        break;
    }
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        // Goes through insert so that a selection is replaced and an input mask still applies.
        insert(singleLine(QApplication::clipboard()->text()));
        return;
    }
    // Number and date fields type over the character at the caret.
    if (mOverwrite && inputMask().isEmpty() && !event->text().isEmpty() && event->text()[0].isPrint() &&
        !hasSelectedText() && cursorPosition() < text().size() && !isReadOnly()) {
        // With one character selected, the base class replaces it: typing 9 at the front of "12.5"
        // gives "92.5". Masked fields are left out because the mask already types over, and at the
        // end of the text characters are appended.
        setSelection(cursorPosition(), 1);
    }
    QLineEdit::keyPressEvent(event);
}

void SLESTANDARD::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    for (auto &[key, block] : mKeys) {
        if (key == event->key()) {
            if (block)
                block(this);
            break;
        }
    }
}

void SLESTANDARD::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // The press is consumed before the edit sees it.
        if (mRightMouse)
            mRightMouse(this);
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void SLESTANDARD::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // The method is called by name through Qt's meta-object system, so it has to be invokable and
    // take a QWidget pointer. The base class goes first, so the owner finds caret and selection
    // settled.
    if (QObject *owner = ownermethods::ownerWith(this, "ONMOUSEBUTTONUP"))
        QMetaObject::invokeMethod(owner, "ONMOUSEBUTTONUP", Q_ARG(QWidget *, this));
}

void SLESTANDARD::contextMenuEvent(QContextMenuEvent *event)
{
    if (mCaptionMenu)
        mCaptionMenu->popup(event->globalPos());
    else
        QLineEdit::contextMenuEvent(event);
}

// ---------------------------------------------------------------------------

MLESTANDARD::MLESTANDARD(QWidget *owner) : QPlainTextEdit(owner)
{
    setFont(uiglobals::editFont());
    setEditBackground(this, uiglobals::brushNotFocus());
}

void MLESTANDARD::setBackground(const QColor &color) { setEditBackground(this, color); }

void MLESTANDARD::setREADONLY(bool readOnly)
{
    setReadOnly(readOnly);
    setBackground(uiglobals::brushNotFocus());
}

void MLESTANDARD::setContextMenuForCaptions(QMenu *menu)
{
    mCaptionMenu = menu;
    if (!menu)
        return;
    connect(menu, &QMenu::triggered, this, [this](QAction *a) {
        QString caption = a->text().remove(QLatin1Char('&'));
        // The caption "first;second" arrives as two lines.
        caption.replace(QLatin1Char(';'), QLatin1Char('\n'));
        QTextCursor c = textCursor();
        const int at = c.selectionStart();
        const QString before = toPlainText().left(at);
        const bool blankBefore = before.isEmpty() || before.endsWith(QLatin1Char(' '));
        c.insertText(blankBefore ? caption : QStringLiteral(" ") + caption);
        // textCursor returned a copy; setting it back moves the visible caret behind the pasted
        // caption.
        setTextCursor(c);
    });
}

void MLESTANDARD::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    setBackground(isReadOnly() ? uiglobals::brushNotFocus() : uiglobals::brushFocus());
}

void MLESTANDARD::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    setBackground(uiglobals::brushNotFocus());
}

void MLESTANDARD::keyPressEvent(QKeyEvent *event)
{
    // Without a caption menu both keys go on to the base class.
    if (mCaptionMenu && (event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F1 && (event->modifiers() & Qt::ShiftModifier)))) {
        mCaptionMenu->popup(mapToGlobal(QPoint(0, 0)));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MLESTANDARD::contextMenuEvent(QContextMenuEvent *event)
{
    if (mCaptionMenu)
        mCaptionMenu->popup(event->globalPos());
    else
        QPlainTextEdit::contextMenuEvent(event);
}

// ---------------------------------------------------------------------------

CMBSTANDARD::CMBSTANDARD(QWidget *owner) : QComboBox(owner)
{
    setFont(uiglobals::editFont());
    setEditBackground(this, uiglobals::brushNotFocus());
    // Caps the list's height; longer lists scroll.
    view()->setMaximumHeight(dropDownHeight());
}

void CMBSTANDARD::setBackground(const QColor &color) { setEditBackground(this, color); }

void CMBSTANDARD::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    // An owner with a READONLY property decides whether the box may look writable.
    const QVariant ownerReadOnly = window()->property("READONLY");
    // Read afresh on each entry, so a READONLY change made while the box has the focus shows the
    // next time it is entered.
    if (ownerReadOnly.isValid())
        setBackground(ownerReadOnly.toBool() ? uiglobals::brushNotFocus() : uiglobals::brushFocus());
    else
        setBackground(uiglobals::brushFocus());
}

void CMBSTANDARD::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    setBackground(uiglobals::brushNotFocus());
}
