// The editing side of the small form designer: a card template opened from
// the forms folder, its elements selected, moved, resized and changed, the
// page laid out again after every change with the first record's values, and
// the template saved beside the previous file. No widgets: the designer
// window only shows this model and forwards the user's input to it.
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
    // the opened template keeps its set of elements.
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
    bool mModified = false;
    int mCard = 0;
    ElementRef mSelection;
    Page mPage;
    QStringList mMessages;
    QString mError;
};

} // namespace report
