/*
 * Lets the user edit a print form on a picture of its page. The page view turns mouse and key
 * input into millimetre changes on a FormDesigner, which it shares with the window, and reports
 * back through two callbacks: edited after a move or resize, selectionChanged after a click or a
 * deletion. The window's fields write to the same FormDesigner, and its state is then read back by
 * refresh (title, messages, page) or showSelection (the property fields as well). While
 * showSelection fills the fields, mShowing keeps their signals from being taken for user input.
 */
#include "platform/report/windows/formdesignerwindow.h"
#include "platform/report/windows/screenfit.h"

#include "platform/system/userinterface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

constexpr double kStep = 0.5;   // mm per arrow key
constexpr double kGrip = 2.0;   // mm of the resize corner

} // namespace

DesignerPageView::DesignerPageView(FormDesigner &designer, QWidget *parent) : QWidget(parent), mDesigner(designer)
{
    // Without a focus policy the widget would get no key events, and the arrow and Delete keys
    // would do nothing.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(300, 420);
}

QSize DesignerPageView::sizeHint() const
{
    return QSize(595, 842);
}

// Pixels per millimetre, the smaller of the two ratios so that the whole page fits, with 4 pixels
// left free on each side. An A4 portrait page in a 595 x 842 widget gives min(587 / 210, 834 /
// 297), about 2.8. With no form open there is no paper size to ask for, and 1 keeps the
// conversions defined.
double DesignerPageView::scale() const
{
    if (!mDesigner.isOpen())
        return 1;
    const QSizeF paper = mDesigner.form().paperSize();
    return std::min((width() - 8) / paper.width(), (height() - 8) / paper.height());
}

QPointF DesignerPageView::toWidget(QPointF mm) const
{
    return QPointF(4 + mm.x() * scale(), 4 + mm.y() * scale());
}

// The exact inverse of toWidget; the offset of 4 in both has to match the 8 in scale() and the
// translate in paintEvent, or clicks would miss what is drawn.
QPointF DesignerPageView::toPaper(QPointF p) const
{
    return QPointF((p.x() - 4) / scale(), (p.y() - 4) / scale());
}

void DesignerPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (!mDesigner.isOpen())
        return;
    const QSizeF paper = mDesigner.form().paperSize();
    const double s = scale();
    painter.fillRect(QRectF(toWidget({0, 0}), QSizeF(paper.width() * s, paper.height() * s)), Qt::white);
    painter.save();
    painter.translate(4, 4);
    // renderPage draws in units of 1/kRenderDpi inch.
    const double unit = s * 25.4 / kRenderDpi;
    // Pixels per millimetre times 25.4 gives pixels per inch, and dividing by kRenderDpi gives
    // pixels per drawing unit.
    painter.scale(unit, unit);
    renderPage(painter, mDesigner.page());
    // Back to plain widget pixels: the outlines and the grip below go through toWidget, which
    // already holds scale and offset, and their pens keep their pixel width at any page size.
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 120, 215), 1, Qt::DotLine));
    for (const ElementRef &ref : mDesigner.elements())
        if (ref.band < 0)
            painter.drawRect(QRectF(toWidget(mDesigner.rectOf(ref).topLeft()), toWidget(mDesigner.rectOf(ref).bottomRight())));
    if (mDesigner.selection().valid()) {
        const QRectF r(toWidget(mDesigner.rectOf(mDesigner.selection()).topLeft()),
                       toWidget(mDesigner.rectOf(mDesigner.selection()).bottomRight()));
        painter.setPen(QPen(QColor(0, 120, 215), 2));
        painter.drawRect(r);
        // The visible grip is 10 pixels square and centred on the corner, while the mouse test
        // uses kGrip in millimetres; at 2.8 pixels per millimetre that reaches 5.6 pixels each
        // way, about the square's size.
        painter.fillRect(QRectF(r.bottomRight() - QPointF(5, 5), QSizeF(10, 10)), QColor(0, 120, 215));
    }
}

void DesignerPageView::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const QPointF at = toPaper(event->position());
    const ElementRef before = mDesigner.selection();
    // The grip is tested before a new selection is made. It reaches up to 2 mm outside the
    // element, where selectAt could pick a neighbour or nothing. The selection stays the same on
    // this path, so selectionChanged is not called.
    if (before.valid()) {
        const QPointF corner = mDesigner.rectOf(before).bottomRight();
        if (std::abs(at.x() - corner.x()) <= kGrip && std::abs(at.y() - corner.y()) <= kGrip) {
            mDrag = Drag::Resize;
            mLast = at;
            return;
        }
    }
    mDesigner.selectAt(at);
    // A press selects and starts a move at once; with nothing under the mouse the drag stays off
    // and later mouse moves are ignored.
    mDrag = mDesigner.selection().valid() ? Drag::Move : Drag::None;
    mLast = at;
    update();
    if (selectionChanged)
        selectionChanged();
}

void DesignerPageView::mouseMoveEvent(QMouseEvent *event)
{
    if (mDrag == Drag::None)
        return;
    const QPointF at = toPaper(event->position());
    // Whole tenths of a millimetre keep the saved numbers readable.
    const double dx = std::round((at.x() - mLast.x()) * 10) / 10;
    // Both steps are measured from mLast, which is in paper millimetres. A movement that rounds to
    // zero returns without touching mLast, so slow movements add up until they reach a tenth.
    const double dy = std::round((at.y() - mLast.y()) * 10) / 10;
    if (dx == 0 && dy == 0)
        return;
    if (mDrag == Drag::Move)
        mDesigner.moveBy(dx, dy);
    else
        mDesigner.resizeBy(dx, dy);
    // Advances by the rounded step and not to the mouse position, so the rounding error is carried
    // on instead of growing. With 0.36 mm per pixel, the first pixel moves 0.4 and leaves -0.04;
    // the second then gives 0.32, rounded to 0.3, and the total of 0.7 stays close to the true
    // 0.72.
    mLast += QPointF(dx, dy);
    update();
    if (edited)
        edited();
}

void DesignerPageView::mouseReleaseEvent(QMouseEvent *)
{
    mDrag = Drag::None;
}

void DesignerPageView::keyPressEvent(QKeyEvent *event)
{
    // Deleting calls selectionChanged and not edited, because the property fields still show the
    // deleted element and have to be filled again.
    if (event->key() == Qt::Key_Delete && mDesigner.selection().valid()) {
        mDesigner.removeSelected();
        update();
        if (selectionChanged)
            selectionChanged();
        return;
    }
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -kStep; break;
    case Qt::Key_Right: dx = kStep; break;
    case Qt::Key_Up: dy = -kStep; break;
    case Qt::Key_Down: dy = kStep; break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (!mDesigner.selection().valid()) {
        // An arrow key without a selection goes to the base class, which leaves the event
        // unaccepted so that a parent widget can still use it.
        QWidget::keyPressEvent(event);
        return;
    }
    // With Shift the arrows change the size by the same 0.5 mm: Shift+Right widens, Shift+Up
    // lowers the height.
    if (event->modifiers() & Qt::ShiftModifier)
        mDesigner.resizeBy(dx, dy);
    else
        mDesigner.moveBy(dx, dy);
    update();
    if (edited)
        edited();
}

FormDesignerWindow::FormDesignerWindow(QWidget *parent) : QWidget(parent, Qt::Window), mDesigner(mMeasurer)
{
    setWindowTitle(QStringLiteral("Designer"));
    mView = new DesignerPageView(mDesigner, this);

    mVariables = new QTreeWidget(this);
    mVariables->setObjectName(QStringLiteral("variables"));
    mVariables->setHeaderLabels({QStringLiteral("Gruppe"), QStringLiteral("Name"), QStringLiteral("Typ"),
                                 QStringLiteral("Wert")});
    mVariables->setRootIsDecorated(false);
    mVariables->setToolTip(QStringLiteral("Doppelklick fügt die Variable in den Text ein."));
    auto *insert = new QPushButton(QStringLiteral("In Text einfügen"), this);

    mText = new QLineEdit(this);
    mText->setObjectName(QStringLiteral("text"));
    mFamily = new QComboBox(this);
    mFamily->addItems({QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("Liberation Mono")});
    mSize = new QDoubleSpinBox(this);
    // The same bounds that "sizeFrom" accepts in a template.
    mSize->setRange(4, 72);
    mSize->setDecimals(1);
    mSize->setSuffix(QStringLiteral(" pt"));
    mBold = new QCheckBox(QStringLiteral("Fett"), this);
    mAlign = new QComboBox(this);
    // The order has to follow the enum Align, since the index is cast to it and back: 0 Left, 1
    // Center, 2 Right.
    mAlign->addItems({QStringLiteral("Links"), QStringLiteral("Zentriert"), QStringLiteral("Rechts")});
    mCondition = new QLineEdit(this);
    mCondition->setObjectName(QStringLiteral("condition"));
    mCard = new QComboBox(this);

    auto *props = new QFormLayout;
    props->addRow(QStringLiteral("Seite:"), mCard);
    props->addRow(QStringLiteral("Text:"), mText);
    props->addRow(QStringLiteral("Schrift:"), mFamily);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(mSize);
    sizeRow->addWidget(mBold);
    props->addRow(QStringLiteral("Größe:"), sizeRow);
    props->addRow(QStringLiteral("Ausrichtung:"), mAlign);
    props->addRow(QStringLiteral("Bedingung:"), mCondition);

    mMessages = new QListWidget(this);
    mMessages->setObjectName(QStringLiteral("messages"));

    mSave = new QPushButton(QStringLiteral("Speichern"), this);
    mSaveAs = new QPushButton(QStringLiteral("Speichern unter..."), this);
    mOpen = new QPushButton(QStringLiteral("Öffnen..."), this);
    mRestore = new QPushButton(QStringLiteral("Standard wiederherstellen"), this);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    auto *newText = new QPushButton(QStringLiteral("Neuer &Text"), this);
    auto *newLine = new QPushButton(QStringLiteral("Neue &Linie"), this);
    auto *newBox = new QPushButton(QStringLiteral("Neuer &Rahmen"), this);
    auto *remove = new QPushButton(QStringLiteral("Element l&öschen"), this);
    remove->setToolTip(QStringLiteral("Löscht das ausgewählte Element (Taste Entf auf der Seite)."));
    // Kept together so that open() can hide these buttons as one group in restricted mode.
    mElementButtons = {newText, newLine, newBox, remove};

    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->addWidget(new QLabel(QStringLiteral("Variablen"), side));
    sideLayout->addWidget(mVariables, 3);
    sideLayout->addWidget(insert);
    auto *elementRow = new QHBoxLayout;
    for (QPushButton *b : mElementButtons)
        elementRow->addWidget(b);
    sideLayout->addLayout(elementRow);
    sideLayout->addLayout(props);
    sideLayout->addWidget(new QLabel(QStringLiteral("Hinweise"), side));
    sideLayout->addWidget(mMessages, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {mSave, mSaveAs, mOpen, mRestore, close})
        buttons->addWidget(b);
    sideLayout->addLayout(buttons);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(mView);
    splitter->addWidget(side);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    resizeWithinScreen(this, QSize(1200, 850));

    // A move or resize needs only refresh, which leaves text typed but not yet confirmed in the
    // fields; a new selection needs showSelection, which replaces it.
    mView->edited = [this] { refresh(); };
    mView->selectionChanged = [this] { showSelection(); };
    connect(mText, &QLineEdit::returnPressed, this, [this] { applyText(); });
    connect(mCondition, &QLineEdit::returnPressed, this, [this] { applyCondition(); });
    // activated comes only from a choice by the user, but toggled also comes from setChecked in
    // showSelection and editingFinished also when the field loses focus. applyFont therefore
    // checks mShowing.
    connect(mFamily, &QComboBox::activated, this, [this] { applyFont(); });
    connect(mSize, &QDoubleSpinBox::editingFinished, this, [this] { applyFont(); });
    connect(mBold, &QCheckBox::toggled, this, [this] { applyFont(); });
    connect(mAlign, &QComboBox::activated, this, [this](int i) {
        if (!mShowing)
            mDesigner.setAlign(static_cast<Align>(i));
        refresh();
    });
    connect(mCard, &QComboBox::activated, this, [this](int i) {
        // Choosing a page can change what is selected, so the fields are filled again and not just
        // the page redrawn.
        mDesigner.setCard(i);
        showSelection();
    });
    connect(mVariables, &QTreeWidget::itemDoubleClicked, this, [this] { insertVariable(); });
    connect(insert, &QPushButton::clicked, this, [this] { insertVariable(); });
    connect(mSave, &QPushButton::clicked, this, [this] { save(); });
    connect(mSaveAs, &QPushButton::clicked, this, [this] { saveAs(); });
    connect(mOpen, &QPushButton::clicked, this, [this] { openOther(); });
    connect(mRestore, &QPushButton::clicked, this, [this] { restore(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(newText, &QPushButton::clicked, this, [this] { addElement(Element::Kind::Text); });
    connect(newLine, &QPushButton::clicked, this, [this] { addElement(Element::Kind::Line); });
    connect(newBox, &QPushButton::clicked, this, [this] { addElement(Element::Kind::Box); });
    connect(remove, &QPushButton::clicked, this, [this] {
        mDesigner.removeSelected();
        showSelection();
    });
}

FormDesignerWindow::~FormDesignerWindow() = default;

bool FormDesignerWindow::open(const QString &formFolder, const QString &fileName, const QString &shippedFolder,
                              const QList<DesignerVariable> &variables, bool restricted)
{
    const bool ok = mDesigner.open(formFolder, fileName, shippedFolder, variables, restricted);
    // Without FreeDesigner only the opened form: no other, no copy.
    mSaveAs->setVisible(!restricted);
    mOpen->setVisible(!restricted);
    for (QPushButton *b : mElementButtons)
        b->setVisible(!restricted);
    mVariables->clear();
    for (const DesignerVariable &v : variables) {
        // A date travels as its day number; the user reads it as a date.
        QString shown = v.value;
        if (v.type == FormValueType::Date) {
            const QDate date = FormJob::typedValue(v.type, v.value).toDate();
            shown = date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        }
        // The name is split at its first dot: "A.B.C" shows "B.C" in the second column.
        // insertVariable joins the first two columns with a dot again, so a change to their order
        // or content has to be made there too.
        mVariables->addTopLevelItem(new QTreeWidgetItem(
            {v.group(), v.name.section(QLatin1Char('.'), 1), typeName(v.type), shown}));
    }
    mVariables->header()->resizeSections(QHeaderView::ResizeToContents);
    if (!ok)
        UserInterface::current().warning(QStringLiteral("Designer"), mDesigner.lastError());
    // Runs after a failure as well, so that the fields, title and messages show the designer's
    // present state and nothing from a form opened before.
    showSelection();
    return ok;
}

// Shows the designer's state without touching the property fields, so it may run while the user is
// typing. The title reads "Designer - name *" when a form is open and has unsaved changes.
void FormDesignerWindow::refresh()
{
    setWindowTitle(QStringLiteral("Designer") + (mDesigner.isOpen() ? QStringLiteral(" - ") + mDesigner.fileName() : QString()) +
                   (mDesigner.modified() ? QStringLiteral(" *") : QString()));
    mMessages->clear();
    mMessages->addItems(mDesigner.messages());
    mView->update();
}

void FormDesignerWindow::showSelection()
{
    // Set before the first field is filled and cleared only after the last: setChecked below fires
    // toggled, and applyFont would otherwise write half-filled fields back to the form.
    mShowing = true;
    mCard->clear();
    for (int i = 0; i < mDesigner.cardCount(); ++i)
        mCard->addItem(QStringLiteral("Seite %1").arg(i + 1));
    mCard->setCurrentIndex(mDesigner.card());
    const Element *e = mDesigner.element(mDesigner.selection());
    const bool text = e && e->kind == Element::Kind::Text;
    // Font, text and alignment exist for text elements only, while a condition can belong to an
    // element of any kind. With nothing selected e is null and all of these are disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{mText, mFamily, mSize, mBold, mAlign})
        w->setEnabled(text);
    mCondition->setEnabled(e != nullptr);
    mText->setText(text ? e->text.source : QString());
    mCondition->setText(e ? e->condition : QString());
    if (text) {
        // An empty font key stands for "body" in a text element; applyFont resolves it in the same
        // way, so that both work on the same font.
        const FontSpec f = mDesigner.form().font(e->font.isEmpty() ? QStringLiteral("body") : e->font);
        mFamily->setCurrentText(f.family);
        mSize->setValue(f.size);
        mBold->setChecked(f.bold);
        mAlign->setCurrentIndex(static_cast<int>(e->align));
    }
    mShowing = false;
    refresh();
}

void FormDesignerWindow::applyText()
{
    mDesigner.setText(mText->text());
    refresh();
}

void FormDesignerWindow::applyFont()
{
    if (mShowing || !mDesigner.selection().valid())
        return;
    const Element *e = mDesigner.element(mDesigner.selection());
    // Starts from the element's present font and replaces just the three values that have a field
    // here, so italic, underline, familyFrom and sizeFrom are passed on unchanged.
    FontSpec f = mDesigner.form().font(e->font.isEmpty() ? QStringLiteral("body") : e->font);
    f.family = mFamily->currentText();
    f.size = mSize->value();
    f.bold = mBold->isChecked();
    mDesigner.setFont(f);
    refresh();
}

void FormDesignerWindow::applyCondition()
{
    mDesigner.setCondition(mCondition->text());
    refresh();
}

void FormDesignerWindow::insertVariable()
{
    const QTreeWidgetItem *item = mVariables->currentItem();
    // The text field is enabled only while a text element is selected, so this also refuses an
    // insertion that would have no target.
    if (!item || !mText->isEnabled())
        return;
    const QString name = item->text(0) + QLatin1Char('.') + item->text(1);
    // Into the text being typed, at its cursor; taken over at once.
    QString source = mText->text();
    // Read before setText, which puts the cursor at the end. With the cursor at 6 and a
    // placeholder 12 characters long it lands at 18, right behind the inserted part, and the user
    // can type on; applyText does not reload the field, so it stays there.
    const int at = mText->cursorPosition();
    source.insert(at, FormDesigner::placeholder(name));
    mText->setText(source);
    mText->setCursorPosition(at + int(FormDesigner::placeholder(name).size()));
    applyText();
}

void FormDesignerWindow::save()
{
    if (!mDesigner.save())
        UserInterface::current().warning(QStringLiteral("Designer"), mDesigner.lastError());
    // Needed after success and failure alike: the star in the title and the messages may both have
    // changed.
    refresh();
}

void FormDesignerWindow::saveAs()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Speichern unter"), QStringLiteral("Dateiname:"),
                                               QLineEdit::Normal, mDesigner.fileName(), &ok);
    // A cancelled dialog leaves ok false, so nothing is saved and no warning appears.
    if (ok && !mDesigner.saveAs(name))
        UserInterface::current().warning(QStringLiteral("Designer"), mDesigner.lastError());
    refresh();
}

void FormDesignerWindow::openOther()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Öffnen"), QStringLiteral("Dateiname:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok && !mDesigner.openOther(name))
        UserInterface::current().warning(QStringLiteral("Designer"), mDesigner.lastError());
    // The selection and the number of pages can differ in the other form, so all fields are filled
    // again. The list of variables is left as open() filled it.
    showSelection();
}

void FormDesignerWindow::addElement(Element::Kind kind)
{
    mDesigner.addElement(kind);
    // Has to come before the focus is set, since it enables the text field for the new element and
    // loads its text; selectAll then lets the first key typed replace that text.
    showSelection();
    // A new text is there to be written: straight into its text.
    if (kind == Element::Kind::Text && mText->isEnabled()) {
        mText->setFocus();
        mText->selectAll();
    }
}

void FormDesignerWindow::restore()
{
    if (!mDesigner.restoreStandard())
        UserInterface::current().warning(QStringLiteral("Designer"), mDesigner.lastError());
    showSelection();
}

// The window has no parent and deletes itself when closed, so the caller must not delete it
// afterwards, and a pointer kept longer needs a QPointer. It is shown even when the form could not
// be opened; open() has given its warning by then.
FormDesignerWindow *openFormDesigner(const QString &formFolder, const QString &fileName, const QString &shippedFolder,
                                     const QList<DesignerVariable> &variables, bool restricted)
{
    auto *window = new FormDesignerWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open(formFolder, fileName, shippedFolder, variables, restricted);
    window->show();
    return window;
}

} // namespace report
