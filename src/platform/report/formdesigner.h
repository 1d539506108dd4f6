// The editing side of the small designer: a template opened from its
// folder, its elements selected, moved, resized and changed, the page laid
// out again after every change, and the template saved beside the previous
// file. A card template (the forms) is laid out with the first record's
// values; a list template of the report folder (openList) also has its
// detail columns edited over the fields of the table it prints from, and its
// page is the first page of the list with that table's records. No widgets:
// the designer windows only show this model and forward the user's input.
#pragma once

#include "platform/report/formjob.h"
#include "platform/report/reportlayout.h"
#include "platform/report/reporttemplate.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace report {

// One variable the designer offers, with its value of the first record.
struct DesignerVariable {
    QString name;  // "Noten.1FS"
    FormValueType type = FormValueType::Text;
    QString value;
    QString group() const { return name.section(QLatin1Char('.'), 0, 0); }
};

QString typeName(FormValueType type);

// Which element: the band (-1 page header, -2 page footer, 0.. a card) and
// its index in the band.
struct ElementRef {
    int band = 0;
    int index = -1;
    bool valid() const { return index >= 0; }
    friend bool operator==(const ElementRef &, const ElementRef &) = default;
};

inline constexpr int kHeaderBand = -1;
inline constexpr int kFooterBand = -2;
// The bands of a list template besides the page header and footer.
inline constexpr int kGroupHeaderBand = -3;
inline constexpr int kGroupFooterBand = -4;
inline constexpr int kSummaryBand = -5;

// A table a list template may print from: its file, its description, its
// fields (upper case, in file order) and the records the preview shows.
struct DesignerTable {
    QString file;
    QString description;
    QStringList fields;
    std::vector<Record> records;
};

class FormDesigner {
public:
    explicit FormDesigner(const TextMeasurer &measurer) : mMeasurer(measurer) {}

    // Opens fileName of formFolder (the shipped copy standing in as for a
    // print). restricted: only this template; no other can be opened, none
    // saved under another name, no element added or deleted. False and message() when the
    // template cannot be used.
    bool open(const QString &formFolder, const QString &fileName, const QString &shippedFolder,
              const QList<DesignerVariable> &variables, bool restricted);
    // Another template of the forms folder; refused when restricted.
    bool openOther(const QString &fileName);
    // Opens the list template fileName of reportFolder for the tables it may
    // print from; the table whose fields the template reads most becomes the
    // current one. False and message() when the file is missing, broken or
    // no list template.
    bool openList(const QString &reportFolder, const QString &fileName, const QList<DesignerTable> &tables);

    bool isList() const { return mList; }
    const QList<DesignerTable> &tables() const { return mTables; }
    // The table whose fields are offered and whose records the page shows; -1 when none.
    int table() const { return mTable; }
    void setTable(int index);
    QStringList fields() const;
    // The bands of the open template that hold elements, in page order.
    QList<int> bands() const;
    static QString bandName(int band);

    // The detail columns of a list template.
    int columnCount() const;
    const Column *column(int index) const;
    // Changes a column: caption, width (mm), alignment and the value text
    // with placeholders; false (and a message) when refused.
    bool setColumn(int index, const QString &caption, double width, Align align, const QString &value);
    // A new column at the end showing field; selected by its index.
    bool addColumn(const QString &field);
    bool removeColumn(int index);
    // Moves a column one place left (-1) or right (+1).
    bool moveColumn(int index, int delta);
    // Every page as printed with the current table's records.
    DisplayList preview() const;

    bool restricted() const { return mRestricted; }
    bool isOpen() const { return mTemplate.has_value(); }
    bool modified() const { return mModified; }
    const ReportTemplate &form() const { return *mTemplate; }
    const QString &fileName() const { return mFileName; }
    // The file saving writes to.
    QString targetPath() const;
    const QList<DesignerVariable> &variables() const { return mVariables; }

    int cardCount() const { return mTemplate ? int(mTemplate->sheet.size()) : 0; }
    int card() const { return mCard; }
    void setCard(int card);

    // The current card laid out with the values of the first record.
    const Page &page() const { return mPage; }
    // Problems of the current state, German: the last refused change, texts
    // cut or running out of the page.
    const QStringList &messages() const { return mMessages; }

    // Elements of the current card (header, card band, footer) in drawing order.
    QList<ElementRef> elements() const;
    const Element *element(ElementRef ref) const;
    // The element's rectangle on the paper (mm).
    QRectF rectOf(ElementRef ref) const;

    ElementRef selection() const { return mSelection; }
    bool select(ElementRef ref);
    // Selects the topmost element under point (mm on the paper); none when nothing is there.
    ElementRef selectAt(QPointF point);

    // Edits of the selected element; false (and a message) when refused.
    bool moveBy(double dx, double dy);
    bool resizeBy(double dw, double dh);
    bool setText(const QString &source);
    bool setFont(const FontSpec &font);
    bool setAlign(Align align);
    bool setCondition(const QString &condition);
    // A new element on the current card (text, line or box), selected; and
    // the selected element removed. Only in the free designer: restricted,
    // the opened template keeps its set of elements. In a list template the
    // element goes into the band of the selection, else the page header.
    bool addElement(Element::Kind kind);
    bool removeSelected();
    // The placeholder of a variable, to insert into a text.
    static QString placeholder(const QString &variableName) { return QLatin1Char('{') + variableName + QLatin1Char('}'); }
    // Inserts the variable's placeholder into the selected text at position (end when out of range).
    bool insertVariable(const QString &variableName, int position = -1);

    // Writes the template into the forms folder: a new file beside the
    // previous one, the previous one kept as "<name>.bak", then the rename.
    // On any failure the previous template stays as it was; false and message().
    bool save();
    // The same under another name in the forms folder; refused when restricted.
    bool saveAs(const QString &fileName);
    // Puts the shipped template back (the current file kept as "<name>.bak") and opens it.
    bool restoreStandard();

    const QString &lastError() const { return mError; }

private:
    Element *mutableSelected();
    bool fail(const QString &message);
    void changed();
    void relayout();
    bool writeTo(const QString &path, const QByteArray &bytes);
    LayoutInput previewInput() const;
    void checkListFields();
    double bandTop(int band) const;
    Band *bandOf(int band);
    const Band *bandOf(int band) const;

    const TextMeasurer &mMeasurer;
    std::optional<ReportTemplate> mTemplate;
    QString mFormFolder, mShippedFolder, mFileName;
    QList<DesignerVariable> mVariables;
    QStringList mVariableNames;
    Record mValues;
    bool mRestricted = true;
    bool mList = false;
    QList<DesignerTable> mTables;
    int mTable = -1;
    bool mModified = false;
    int mCard = 0;
    ElementRef mSelection;
    Page mPage;
    QStringList mMessages;
    QString mError;
};

} // namespace report
