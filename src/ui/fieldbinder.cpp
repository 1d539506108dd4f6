/*
 * Keeps the widgets of a form and the current record of a RecordSource in step. The constructor
 * binds the widgets whose dbField property names a known field. After that, user edits set a dirty
 * flag, write parses a dirty widget's content and stores it, and show puts the record's value back
 * into the widget. Pending edits go out on aboutToMove; moved then triggers refresh, which clears
 * the dirty flags and reloads the bindings.
 */
#include "ui/fieldbinder.h"

#include "ui/ccbuttonsle.h"
#include "ui/core/datefunctions.h"
#include "ui/core/fieldvalue.h"
#include "ui/rightsle.h"
#include "ui/slestandard.h"
#include "platform/system/userinterface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

FieldBinder::FieldBinder(QWidget *form, RecordSource *source, QObject *parent)
    : QObject(parent), mForm(form), mSource(source)
{
    // Without a form or a source nothing is bound or connected, and the later calls find an empty
    // list of bindings.
    if (!form || !source)
        return;
    QList<QWidget *> widgets = form->findChildren<QWidget *>();
    // findChildren leaves out the form itself, which may carry a dbField too.
    widgets.prepend(form);
    for (QWidget *w : widgets) {
        const QVariant name = w->property("dbField");
        if (name.isValid() && !name.toString().trimmed().isEmpty())
            bindWidget(w, name.toString().trimmed());
    }
    // Has to happen before the move, as refresh discards whatever is still dirty afterwards. The
    // result is dropped: a refused edit does not hold the move back.
    connect(source, &RecordSource::aboutToMove, this, [this] { putEdits(); });
    connect(source, &RecordSource::moved, this, &FieldBinder::refresh);
    refresh();
}

QStringList FieldBinder::boundFields() const
{
    QStringList names;
    for (const Binding &b : mBindings)
        names << b.field;
    return names;
}

// Names are compared without regard to case. When several widgets share a field, the first one
// bound is returned.
QWidget *FieldBinder::widgetFor(const QString &field) const
{
    for (const Binding &b : mBindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            return b.widget;
    return nullptr;
}

void FieldBinder::bindWidget(QWidget *w, const QString &field)
{
    const auto spec = mSource->fieldSpec(field);
    // A name the source does not know is noted in mUnknown and the widget stays unbound.
    if (!spec) {
        mUnknown << field;
        return;
    }
    UiFieldSpec s = *spec;
    const QVariant picture = w->property("picture");
    // A picture set on the widget takes precedence over the field's own; an empty one does not.
    if (picture.isValid() && !picture.toString().isEmpty())
        s.picture = picture.toString();
    // The button control gets the spec as well, but the binding is made with its inner edit, so
    // widgetFor returns that edit.
    if (auto *button = qobject_cast<CCBUTTONSLE *>(w)) {
        button->setFIELDSPEC(s);
        w = button->OSLE();
    }
    Binding b{field, s, w, false};
    // The handlers below look their binding up by widget instead of keeping its address, which can
    // change as the list grows.
    mBindings.append(b);

    // Has to be tested before QLineEdit, since a RIGHTSLE is a QLineEdit too and would be caught
    // by that branch.
    if (auto *rsle = qobject_cast<RIGHTSLE *>(w)) {
        rsle->setFIELDSPEC(s);
        connect(rsle, &RIGHTSLE::valueEdited, this, [this, rsle] { markDirty(rsle); });
        connect(rsle, &QLineEdit::textEdited, this, [this, rsle] { markDirty(rsle); });
        // Typing marks the field dirty and leaving it writes; passing through without a change
        // stores nothing.
        connect(rsle, &QLineEdit::editingFinished, this, [this, rsle] {
            if (Binding *bb = bindingOf(rsle); bb && bb->dirty)
                write(*bb);
        });
    } else if (auto *abstract = qobject_cast<SLEABSTRACT *>(w)) {
        abstract->setFIELDSPEC(s);
        // A change reported by this control is written at once, without waiting for the focus to
        // leave.
        connect(abstract, &SLEABSTRACT::valueEdited, this, [this, abstract] {
            markDirty(abstract);
            if (Binding *bb = bindingOf(abstract))
                write(*bb);
        });
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (auto *sle = qobject_cast<SLESTANDARD *>(w))
            sle->setFieldSpec(s);
        else if (s.isDate())
            edit->setInputMask(QStringLiteral("99.99.9999; "));
        // Keeps the user from typing more than a character field can hold; a length of 0 sets no
        // limit.
        if (s.type.toUpper() == QLatin1Char('C') && s.length > 0)
            edit->setMaxLength(s.length);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { markDirty(edit); });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (Binding *bb = bindingOf(edit); bb && bb->dirty)
                write(*bb);
        });
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
        connect(text, &QPlainTextEdit::textChanged, this, [this, text] { markDirty(text); });
        // QPlainTextEdit has no editingFinished signal, so eventFilter writes the text when the
        // focus leaves.
        text->installEventFilter(this);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        connect(combo, &QComboBox::currentTextChanged, this, [this, combo] {
            markDirty(combo);
            // A choice from a fixed list is complete and is written at once. In an editable combo
            // box each keystroke arrives here, so its write waits for the focus to leave.
            if (Binding *bb = bindingOf(combo); bb && !combo->isEditable())
                write(*bb);
        });
        combo->installEventFilter(this);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        connect(check, &QCheckBox::toggled, this, [this, check] {
            markDirty(check);
            if (Binding *bb = bindingOf(check))
                write(*bb);
        });
    }
}

FieldBinder::Binding *FieldBinder::bindingOf(QObject *w)
{
    for (Binding &b : mBindings)
        if (b.widget == w)
            return &b;
    return nullptr;
}

// Ignores changes made while show fills a widget. Handlers that call write straight afterwards
// then find the binding not dirty, so a refresh does not write values back to the record.
void FieldBinder::markDirty(QObject *w)
{
    if (mShowing)
        return;
    if (Binding *b = bindingOf(w))
        b->dirty = true;
}

bool FieldBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (Binding *b = bindingOf(watched); b && b->dirty)
            write(*b);
    }
    // The event is passed on, so the widget still handles its own loss of focus.
    return QObject::eventFilter(watched, event);
}

// Edits not yet written are lost here, which is why putEdits has to run first when they matter.
void FieldBinder::refresh()
{
    if (!mSource)
        return;
    mShowing = true;
    for (Binding &b : mBindings) {
        b.dirty = false;
        show(b);
    }
    mShowing = false;
}

void FieldBinder::show(Binding &b)
{
    QWidget *w = b.widget;
    if (!w)
        return;
    const QVariant value = mSource->fieldGet(b.field);
    const QString text = formatFieldValue(value, b.spec);
    // Remembered because refresh calls show in a loop with the flag already set; resetting it to
    // false here would end that protection after the first binding.
    const bool wasShowing = mShowing;
    mShowing = true;
    if (auto *rsle = qobject_cast<RIGHTSLE *>(w)) {
        // A numeric field gets a double whatever number type the source delivers; an invalid value
        // is passed on as it is, so that no record does not look like 0.
        rsle->setVALUE(b.spec.isNumeric() && value.isValid() ? QVariant(value.toDouble()) : value);
        rsle->setModified(false);
        rsle->VALUECHANGED = false;
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // An empty date clears the edit instead of showing its formatted text.
        edit->setText(b.spec.isDate() && !value.toDate().isValid() ? QString() : text);
        edit->setModified(false);
        // A value longer than the field shows from its start (an e-mail
        // address by its name, not by its domain).
        if (!edit->hasFocus())
            edit->setCursorPosition(0);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        plain->setPlainText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // Trimmed because findText looks for an exact match: "AB  " has to find the entry "AB".
        const int index = combo->findText(text.trimmed());
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setEditText(text);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        check->setChecked(value.toBool());
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setText(text);
    }
    mShowing = wasShowing;
}

QString readOnlyRefusalText(const QString &reason)
{
    return QStringLiteral("Die Eingabe wird nicht gespeichert.") + QStringLiteral("\r\n") + reason + QStringLiteral("\r\n")
        + QStringLiteral("Bitte lesen Sie eine Datensicherung ein.");
}

// Returns true when the value was stored or there was nothing to write, and false when it was
// refused. Either way the binding ends up not dirty and the widget shows the record's value again,
// so refused input is not tried a second time.
bool FieldBinder::write(Binding &b)
{
    QWidget *w = b.widget;
    if (!w || !mSource || !b.dirty)
        return true;
    FieldParse parsed;
    if (auto *rsle = qobject_cast<RIGHTSLE *>(w)) {
        if (b.spec.isNumeric())
            parsed = numberForField(rsle->VALUE().toDouble(), b.spec, rsle->TEXTVALUE());
        else
            parsed = parseFieldText(rsle->TEXTVALUE(), b.spec);
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // Under an input mask, displayText keeps the blanks of positions not filled in, which text
        // would remove.
        parsed = parseFieldText(edit->displayText(), b.spec);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        // The edit splits lines at LF only; the files keep CR LF line breaks.
        QString text = plain->toPlainText();
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        parsed = parseFieldText(text, b.spec);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        parsed = parseFieldText(combo->currentText(), b.spec);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        parsed = FieldParse{check->isChecked(), {}};
    } else {
        b.dirty = false;
        return true;
    }
    // Asked only for input that could be parsed; a parse error is reported as such further down.
    // The flag is cleared before the warning, so if the warning takes the focus and causes another
    // write, that one returns at once.
    if (const QString readOnly = mSource->readOnlyReason(); parsed.ok() && !readOnly.isEmpty()) {
        // A value typed into a table that stores nothing is not to vanish
        // with a line in the status bar: the user has to know it is lost.
        b.dirty = false;
        UserInterface::current().errorTone();
        UserInterface::current().warning(QStringLiteral("Hinweis"), readOnlyRefusalText(readOnly));
        emit refused(b.field, readOnly);
        show(b);
        return false;
    }
    QString message = parsed.error;
    // The source may refuse without giving a reason; the general text then keeps message from
    // being empty, which would count as success below.
    if (parsed.ok() && !mSource->fieldPut(b.field, parsed.value))
        message = mSource->errorText().isEmpty() ? QStringLiteral("Der Wert konnte nicht gespeichert werden.")
                                                 : mSource->errorText();
    b.dirty = false;
    if (!message.isEmpty()) {
        UserInterface::current().errorTone();
        UserInterface::current().statusMessage(message);
        emit refused(b.field, message);
        show(b);
        return false;
    }
    // Reads the value back, so the widget shows it as stored and formatted, not as typed.
    show(b);
    emit written(b.field);
    return true;
}

bool FieldBinder::putEdits()
{
    bool ok = true;
    for (Binding &b : mBindings)
        if (b.dirty)
            ok = write(b) && ok;
    return ok;
}

// A bound field without a pending edit gives true, because write has nothing to do; a name that is
// not bound gives false.
bool FieldBinder::putEdit(const QString &field)
{
    for (Binding &b : mBindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            return write(b);
    return false;
}
