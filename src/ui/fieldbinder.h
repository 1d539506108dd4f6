// Binds the controls of a data window to the fields of its data server by
// name: every widget of the form with a "dbField" property (set in Designer)
// shows that field of the current record, formatted by the field's type,
// width, decimals and picture (a widget's "picture" property overrides the
// picture made from width and decimals). An edit is put into the record
// buffer (the server's current record; storing the record in the file is the
// window's step) when the user leaves the control and, at the latest, before
// the record source moves; a move shows the new record. Text that does not fit the field (letters in a number,
// an impossible date, a text too long) is refused with the error tone and a
// status-bar message, and the control shows the stored value again. A table
// that could only be opened for reading (a damaged one) refuses every typed
// value with a message box.
//
// Supported controls: RIGHTSLE and its date/calculator fields, SLESTANDARD and
// any QLineEdit, CCBUTTONSLE (its edit), MLESTANDARD and any QPlainTextEdit,
// QComboBox, QCheckBox (logical fields), QLabel (shows the value only).
#pragma once

#include "ui/core/numberformat.h"
#include "ui/core/recordsource.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

// The message box text that refuses an edit of a table open only for
// reading, with the engine's reason.
QString readOnlyRefusalText(const QString &reason);

class FieldBinder : public QObject {
    Q_OBJECT
public:
    // Binds the form's controls to source; neither is owned.
    FieldBinder(QWidget *form, RecordSource *source, QObject *parent = nullptr);

    // The dbField names of the form that the server does not know (left unbound).
    QStringList unknownFields() const { return mUnknown; }
    // The names of the bound fields, in the form's order.
    QStringList boundFields() const;
    // The control bound to a field; nullptr when none.
    QWidget *widgetFor(const QString &field) const;

    // Shows the current record in every bound control.
    void refresh();
    // Puts every control the user changed into the record buffer; false when
    // the server or the field check refused one (that control then shows the
    // record's value again).
    bool putEdits();
    // Puts one control now; false when refused.
    bool putEdit(const QString &field);

signals:
    // A typed value was refused; message is the German text shown in the status bar.
    void refused(const QString &field, const QString &message);
    // A value the user changed reached the record.
    void written(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        QString field;
        UiFieldSpec spec;
        QPointer<QWidget> widget;
        bool dirty = false;
    };

    void bindWidget(QWidget *w, const QString &field);
    void show(Binding &b);
    bool write(Binding &b);
    Binding *bindingOf(QObject *w);
    void markDirty(QObject *w);

    QPointer<QWidget> mForm;
    QPointer<RecordSource> mSource;
    QList<Binding> mBindings;
    QStringList mUnknown;
    bool mShowing = false;
};
