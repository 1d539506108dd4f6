/*
 * Lets the user edit a list template through three views of one FormDesigner: the table of
 * columns, the elements of one band, and the drawn page. A user action changes mDesigner first;
 * then fillColumns, fillElements, showElement or refresh read the result back into the widgets.
 * While the lists and fields are being filled, mFilling is set, so that signals raised by the
 * filling are not taken for edits. fillElements does not refresh the title, messages and page
 * itself, so its callers go on to refresh or showElement. Closing the window passes through
 * queryClose, which can save or keep the window open.
 */
#include "platform/report/windows/listdesignerwindow.h"
#include "platform/report/windows/screenfit.h"

#include "platform/report/rpreport.h"
#include "platform/system/userinterface.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// The position in this list is used as the numeric value of Align, in both directions: "Rechts" is
// found at 2 and cast to the Align with value 2. The order must therefore follow the enum, and the
// same list fills the mAlign box.
const QStringList &alignNames()
{
    static const QStringList names{QStringLiteral("Links"), QStringLiteral("Zentriert"), QStringLiteral("Rechts")};
    return names;
}

QString elementLabel(const Element &e)
{
    // There is no default label, so a compiler can warn when a new Kind has no case here. The
    // return after the switch covers values outside the enum.
    switch (e.kind) {
    case Element::Kind::Text:
        return QStringLiteral("Text: ") + e.text.source;
    case Element::Kind::Line:
        return QStringLiteral("Linie");
    case Element::Kind::Box:
        return QStringLiteral("Rahmen");
    case Element::Kind::Image:
        return QStringLiteral("Bild: ") + e.file;
    case Element::Kind::Mono:
        return QStringLiteral("Textblock");
    case Element::Kind::Slot:
        return QStringLiteral("Zeile mit Bedingung");
    }
    return QString();
}

} // namespace

// Creates the widgets, lays them out and then connects them. The connections come last, so nothing
// set up before them can reach a handler. The template itself arrives later, through open.
ListDesignerWindow::ListDesignerWindow(QWidget *parent) : QWidget(parent, Qt::Window), mDesigner(mMeasurer)
{
    setWindowTitle(QStringLiteral("Reportgenerator"));
    // The view keeps a reference to mDesigner, so a selection or move made on the page is at once
    // the state that the lists read.
    mView = new DesignerPageView(mDesigner, this);

    mTable = new QComboBox(this);
    mTable->setObjectName(QStringLiteral("table"));
    mFields = new QListWidget(this);
    mFields->setObjectName(QStringLiteral("fields"));
    mFields->setToolTip(QStringLiteral("Doppelklick oder Eingabetaste legt eine Spalte mit dem Feld an."));

    // The order of these four columns is fixed by number in fillColumns, which writes the cells,
    // and in applyColumn, which reads them. A new or moved column has to be changed in all three
    // places.
    mColumns = new QTableWidget(0, 4, this);
    mColumns->setObjectName(QStringLiteral("columns"));
    mColumns->setHorizontalHeaderLabels({QStringLiteral("Überschrift"), QStringLiteral("Breite (mm)"),
                                         QStringLiteral("Ausrichtung"), QStringLiteral("Inhalt")});
    mColumns->horizontalHeader()->setStretchLastSection(true);
    mColumns->setSelectionBehavior(QAbstractItemView::SelectItems);
    mColumns->setSelectionMode(QAbstractItemView::SingleSelection);
    mColumns->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    auto *addColumn = new QPushButton(QStringLiteral("Spalte &hinzufügen"), this);
    addColumn->setObjectName(QStringLiteral("addColumn"));
    auto *removeColumn = new QPushButton(QStringLiteral("Spalte &entfernen"), this);
    removeColumn->setObjectName(QStringLiteral("removeColumn"));
    auto *left = new QPushButton(QStringLiteral("Nach &links"), this);
    auto *right = new QPushButton(QStringLiteral("Nach &rechts"), this);

    mBand = new QComboBox(this);
    mBand->setObjectName(QStringLiteral("band"));
    mElements = new QListWidget(this);
    mElements->setObjectName(QStringLiteral("elements"));
    mText = new QLineEdit(this);
    mText->setObjectName(QStringLiteral("text"));
    mAlign = new QComboBox(this);
    mAlign->addItems(alignNames());
    mCondition = new QLineEdit(this);
    mCondition->setObjectName(QStringLiteral("condition"));
    auto *newText = new QPushButton(QStringLiteral("Neuer &Text"), this);
    auto *remove = new QPushButton(QStringLiteral("Element l&öschen"), this);

    mMessages = new QListWidget(this);
    mMessages->setObjectName(QStringLiteral("messages"));
    auto *preview = new QPushButton(QStringLiteral("&Vorschau"), this);
    preview->setObjectName(QStringLiteral("preview"));
    auto *saveButton = new QPushButton(QStringLiteral("&Speichern"), this);
    saveButton->setObjectName(QStringLiteral("save"));
    auto *close = new QPushButton(QStringLiteral("Schl&ießen"), this);
    close->setObjectName(QStringLiteral("close"));

    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    auto *tableRow = new QFormLayout;
    // The & in a label gives a shortcut key, which moves the focus to the label's buddy; a QLabel
    // without a buddy has nothing to pass it to.
    auto *tableLabel = new QLabel(QStringLiteral("T&abelle:"), side);
    tableLabel->setBuddy(mTable);
    tableRow->addRow(tableLabel, mTable);
    sideLayout->addLayout(tableRow);
    auto *fieldsLabel = new QLabel(QStringLiteral("&Felder"), side);
    fieldsLabel->setBuddy(mFields);
    sideLayout->addWidget(fieldsLabel);
    sideLayout->addWidget(mFields, 2);
    auto *columnsLabel = new QLabel(QStringLiteral("Spa&lten"), side);
    columnsLabel->setBuddy(mColumns);
    sideLayout->addWidget(columnsLabel);
    sideLayout->addWidget(mColumns, 2);
    auto *columnButtons = new QHBoxLayout;
    for (QPushButton *b : {addColumn, removeColumn, left, right})
        columnButtons->addWidget(b);
    sideLayout->addLayout(columnButtons);
    auto *props = new QFormLayout;
    auto *bandLabel = new QLabel(QStringLiteral("&Bereich:"), side);
    bandLabel->setBuddy(mBand);
    props->addRow(bandLabel, mBand);
    props->addRow(QStringLiteral("Elemente:"), mElements);
    auto *textLabel = new QLabel(QStringLiteral("Te&xt:"), side);
    textLabel->setBuddy(mText);
    props->addRow(textLabel, mText);
    props->addRow(QStringLiteral("Ausrichtung:"), mAlign);
    props->addRow(QStringLiteral("Bedingung:"), mCondition);
    sideLayout->addLayout(props);
    auto *elementButtons = new QHBoxLayout;
    elementButtons->addWidget(newText);
    elementButtons->addWidget(remove);
    sideLayout->addLayout(elementButtons);
    sideLayout->addWidget(new QLabel(QStringLiteral("Hinweise"), side));
    sideLayout->addWidget(mMessages, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {preview, saveButton, close})
        buttons->addWidget(b);
    sideLayout->addLayout(buttons);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(mView);
    splitter->addWidget(side);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    resizeWithinScreen(this, QSize(1250, 880));

    // An edit on the page can change what the element list shows, so the list is rebuilt as well
    // as the title and messages. A new selection also has to load the property fields, which
    // showElement does before it refreshes.
    mView->edited = [this] {
        fillElements();
        refresh();
    };
    mView->selectionChanged = [this] {
        fillElements();
        showElement();
    };
    // activated comes only from the user's choice, not from setCurrentIndex, so open can preset
    // the box without setting the table again. The fields on offer are read anew by fillColumns.
    connect(mTable, &QComboBox::activated, this, [this](int i) {
        mDesigner.setTable(i);
        fillColumns();
    });
    // The this-> is needed: inside the constructor the plain name addColumn means the button
    // declared above, not the method.
    connect(mFields, &QListWidget::itemActivated, this, [this] { this->addColumn(); });
    // itemChanged also fires for each setItem in fillColumns. Without the mFilling test,
    // applyColumn would run on half-filled rows and, as it ends in fillColumns, call itself again
    // and again.
    connect(mColumns, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!mFilling)
            applyColumn(item->row());
    });
    connect(addColumn, &QPushButton::clicked, this, [this] { this->addColumn(); });
    connect(removeColumn, &QPushButton::clicked, this, [this] {
        mDesigner.removeColumn(currentColumn());
        fillColumns();
    });
    connect(left, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(right, &QPushButton::clicked, this, [this] { moveColumn(1); });
    // The selection is dropped first because fillElements sets the band box to the band of a
    // selected element, which would undo the user's choice.
    connect(mBand, &QComboBox::activated, this, [this] {
        mDesigner.select({});
        fillElements();
        showElement();
    });
    // Clearing and refilling the list also moves its current row. Those changes are ignored, or
    // rebuilding the list would drop the selection it is meant to show.
    connect(mElements, &QListWidget::currentRowChanged, this, [this](int row) {
        if (mFilling)
            return;
        // The row number serves as the element's index within the band shown, and the band number
        // comes from the item's data. No current row, -1, means an empty selection.
        mDesigner.select(row >= 0 ? ElementRef{mBand->currentData().toInt(), row} : ElementRef{});
        showElement();
    });
    connect(mText, &QLineEdit::returnPressed, this, [this] { applyText(); });
    connect(mCondition, &QLineEdit::returnPressed, this, [this] { applyCondition(); });
    connect(mAlign, &QComboBox::activated, this, [this](int i) {
        if (!mFilling)
            mDesigner.setAlign(static_cast<Align>(i));
        fillElements();
        refresh();
    });
    // With no element selected, the band in the box is handed over as the selection with index -1,
    // so the designer knows which band is meant. Afterwards the text is focused and fully
    // selected, so typing replaces it.
    connect(newText, &QPushButton::clicked, this, [this] {
        if (!mDesigner.selection().valid())
            mDesigner.select({mBand->currentData().toInt(), -1});
        mDesigner.addElement(Element::Kind::Text);
        fillElements();
        showElement();
        mText->setFocus();
        mText->selectAll();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        mDesigner.removeSelected();
        fillElements();
        showElement();
    });
    connect(preview, &QPushButton::clicked, this, [this] { showPreview(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

// The children are deleted by the base class destructor, when mDesigner is already gone; a handler
// running then would use a dead member. findChildren searches the whole tree, so widgets inside
// the side panel are covered too.
ListDesignerWindow::~ListDesignerWindow()
{
    // An open cell editor commits while the children go; this window must
    // not hear of it any more.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

// Fills the lists even when the designer reports a failure, so that they match what it holds now
// rather than an earlier template. The result tells the caller whether the template was opened.
bool ListDesignerWindow::open(const QString &reportFolder, const QString &fileName, const QList<DesignerTable> &tables)
{
    const bool ok = mDesigner.openList(reportFolder, fileName, tables);
    mFilling = true;
    mTable->clear();
    for (const DesignerTable &t : tables)
        mTable->addItem(t.description);
    mTable->setCurrentIndex(mDesigner.table());
    mBand->clear();
    // The band number is stored as item data because the position in the box need not equal it;
    // fillElements looks it up with findData.
    for (int band : mDesigner.bands())
        mBand->addItem(FormDesigner::bandName(band), band);
    mFilling = false;
    if (!ok)
        UserInterface::current().warning(QStringLiteral("Reportgenerator"), mDesigner.lastError());
    fillColumns();
    fillElements();
    showElement();
    return ok;
}

// Updates what any edit can change: the title, the messages and the page. With a changed template
// "liste.x" the title reads "Reportgenerator - liste.x *", and the star goes once modified is
// false.
void ListDesignerWindow::refresh()
{
    setWindowTitle(QStringLiteral("Reportgenerator") +
                   (mDesigner.isOpen() ? QStringLiteral(" - ") + mDesigner.fileName() : QString()) +
                   (mDesigner.modified() ? QStringLiteral(" *") : QString()));
    mMessages->clear();
    mMessages->addItems(mDesigner.messages());
    mView->update();
}

// Rebuilds the field list and the column table from the designer and keeps the cursor near its old
// place. The items are new afterwards, so pointers to old ones must not be used past this call.
void ListDesignerWindow::fillColumns()
{
    // A table without a current cell answers -1, which becomes 0 here.
    const int keepRow = std::max(0, mColumns->currentRow());
    const int keepColumn = std::max(0, mColumns->currentColumn());
    mFilling = true;
    mFields->clear();
    mFields->addItems(mDesigner.fields());
    mColumns->setRowCount(mDesigner.columnCount());
    for (int i = 0; i < mDesigner.columnCount(); ++i) {
        const Column *c = mDesigner.column(i);
        mColumns->setItem(i, 0, new QTableWidgetItem(c->caption));
        mColumns->setItem(i, 1, new QTableWidgetItem(QLocale().toString(c->width, 'f', 1)));
        mColumns->setItem(i, 2, new QTableWidgetItem(alignNames().value(static_cast<int>(c->align))));
        mColumns->setItem(i, 3, new QTableWidgetItem(c->value.source));
    }
    // The row is limited to what is left: if row 4 was current and only 4 columns remain, min(4,
    // 3) puts the cursor on row 3.
    if (mDesigner.columnCount() > 0)
        mColumns->setCurrentCell(std::min(keepRow, mDesigner.columnCount() - 1), keepColumn);
    mFilling = false;
    refresh();
}

// Rebuilds the element list for one band. A selected element decides the band; without one, the
// band already in the box stays.
void ListDesignerWindow::fillElements()
{
    mFilling = true;
    const ElementRef selected = mDesigner.selection();
    if (selected.valid())
        mBand->setCurrentIndex(mBand->findData(selected.band));
    const int band = mBand->currentData().toInt();
    mElements->clear();
    for (const ElementRef &ref : mDesigner.elements())
        if (ref.band == band)
            mElements->addItem(elementLabel(*mDesigner.element(ref)));
    // This works because elements are taken to be listed in index order within a band: index 2 is
    // the third row. With nothing selected, -1 clears the current row.
    mElements->setCurrentRow(selected.valid() && selected.band == band ? selected.index : -1);
    mFilling = false;
}

// Loads the selected element into the property fields. Text and alignment are open only for text
// elements, the condition for every kind; with nothing selected all three are disabled. The
// alignment box keeps its last entry when it does not apply.
void ListDesignerWindow::showElement()
{
    mFilling = true;
    const Element *e = mDesigner.element(mDesigner.selection());
    const bool text = e && e->kind == Element::Kind::Text;
    mText->setEnabled(text);
    mAlign->setEnabled(text);
    mCondition->setEnabled(e != nullptr);
    mText->setText(text ? e->text.source : QString());
    mCondition->setText(e ? e->condition : QString());
    if (text)
        mAlign->setCurrentIndex(static_cast<int>(e->align));
    mFilling = false;
    refresh();
}

int ListDesignerWindow::currentColumn() const
{
    return mColumns->currentRow();
}

// Takes over a whole row after one cell was edited, since setColumn expects caption, width,
// alignment and content together.
void ListDesignerWindow::applyColumn(int row)
{
    auto cell = [this, row](int column) {
        const QTableWidgetItem *item = mColumns->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    bool numberOk = false;
    // The width is read with the same default locale that fillColumns writes it in, so with a
    // German locale "25,5" is 25.5 mm.
    const double width = QLocale().toDouble(cell(1), &numberOk);
    const int align = alignNames().indexOf(cell(2));
    const Column *before = mDesigner.column(row);
    if (!before)
        return;
    // The checks form one chain, so an edit gives at most one warning. The alignment must match a
    // name exactly, apart from outer spaces: " Rechts " is accepted, "rechts" gives -1 and is
    // refused.
    if (!numberOk)
        UserInterface::current().warning(QStringLiteral("Reportgenerator"),
                                         QStringLiteral("„%1“ ist keine Spaltenbreite in Millimetern.").arg(cell(1)));
    else if (align < 0)
        UserInterface::current().warning(QStringLiteral("Reportgenerator"),
                                         QStringLiteral("Die Ausrichtung ist „Links“, „Zentriert“ oder „Rechts“."));
    else if (!mDesigner.setColumn(row, cell(0), width, static_cast<Align>(align), cell(3)))
        UserInterface::current().warning(QStringLiteral("Reportgenerator"), mDesigner.lastError());
    // The table shows what the template holds, refused input included.
    fillColumns();
}

void ListDesignerWindow::addColumn()
{
    const QListWidgetItem *field = mFields->currentItem();
    if (!field)
        return;
    // The field's text has to be read before fillColumns, which clears mFields and deletes the
    // item.
    if (!mDesigner.addColumn(field->text()))
        UserInterface::current().warning(QStringLiteral("Reportgenerator"), mDesigner.lastError());
    fillColumns();
    mColumns->setCurrentCell(mDesigner.columnCount() - 1, 0);
}

void ListDesignerWindow::moveColumn(int delta)
{
    const int row = currentColumn();
    const int column = std::max(0, mColumns->currentColumn());
    // fillColumns puts the cursor back on the old row, so it is then moved along with the column:
    // row 2 with delta -1 ends on row 1. A refused move leaves everything as it is.
    if (mDesigner.moveColumn(row, delta)) {
        fillColumns();
        mColumns->setCurrentCell(row + delta, column);
    }
}

// Runs on Enter. After a refusal the field keeps what was typed, ready for correction, whereas the
// column table falls back to the template's values.
void ListDesignerWindow::applyText()
{
    if (!mDesigner.setText(mText->text()))
        UserInterface::current().warning(QStringLiteral("Reportgenerator"), mDesigner.lastError());
    fillElements();
    refresh();
}

void ListDesignerWindow::applyCondition()
{
    if (!mDesigner.setCondition(mCondition->text()))
        UserInterface::current().warning(QStringLiteral("Reportgenerator"), mDesigner.lastError());
    // The labels in the element list do not contain the condition, so the list need not be rebuilt
    // here.
    refresh();
}

// Shows the template as it stands in the designer, without saving it first.
void ListDesignerWindow::showPreview()
{
    if (!mDesigner.isOpen())
        return;
    PreviewRequest request;
    request.windowTitle = QStringLiteral("Vorschau ") + mDesigner.fileName();
    // Only the last suffix is replaced: "klasse.neu.lst" becomes "klasse.neu.PRN".
    request.printFile = QFileInfo(mDesigner.fileName()).completeBaseName() + QStringLiteral(".PRN");
    request.caption = mDesigner.form().title.isEmpty() ? mDesigner.fileName() : mDesigner.form().title;
    request.message = QStringLiteral("Es wird gedruckt...");
    ReportOutput::current().preview(mDesigner.preview(), request);
}

bool ListDesignerWindow::save()
{
    const bool ok = mDesigner.save();
    if (!ok)
        UserInterface::current().warning(QStringLiteral("Reportgenerator"), mDesigner.lastError());
    refresh();
    return ok;
}

// Answers whether the window may close. After Yes that depends on the save: if it fails, the
// window stays open and the changes are not lost.
bool ListDesignerWindow::queryClose()
{
    if (!mDesigner.isOpen() || !mDesigner.modified())
        return true;
    switch (UserInterface::current().questionWithCancel(
        QStringLiteral("Reportgenerator"),
        QStringLiteral("Die Vorlage „%1“ wurde geändert.\nSollen die Änderungen gespeichert werden?")
            .arg(mDesigner.fileName()),
        UserInterface::Answer::Yes)) {
    case UserInterface::Answer::Yes:
        return save();
    case UserInterface::Answer::No:
        return true;
    case UserInterface::Answer::Cancel:
        break;
    }
    return false;
}

// The close button ends up here as well, since QWidget::close sends this event, so the question is
// asked in one place.
void ListDesignerWindow::closeEvent(QCloseEvent *event)
{
    if (queryClose())
        event->accept();
    else
        event->ignore();
}

} // namespace report
