// The window of the list designer ("Reportgenerator"): the first page of a
// list template of the report folder as it prints with the records of its
// table, the table's fields, the detail columns, the elements of the bands
// and the hints. All editing goes through FormDesigner in list mode; this
// only shows it. Closing asks to save a changed template; its answer
// "Abbrechen" keeps the window open.
#pragma once

#include "platform/report/formdesigner.h"
#include "platform/report/windows/formdesignerwindow.h"
#include "platform/report/windows/reportrenderer.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace report {

class ListDesignerWindow : public QWidget {
public:
    explicit ListDesignerWindow(QWidget *parent = nullptr);
    ~ListDesignerWindow() override;

    // Opens the template; false (and a message to the user) when it cannot be used.
    bool open(const QString &reportFolder, const QString &fileName, const QList<DesignerTable> &tables);

    FormDesigner &designer() { return mDesigner; }
    DesignerPageView *pageView() const { return mView; }

    // Shows every page in the preview of the installed report output.
    void showPreview();
    bool save();
    // True when the window may close: nothing changed, or the user saved or
    // dropped the changes.
    virtual bool queryClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();
    void fillColumns();
    void fillElements();
    void showElement();
    void applyColumn(int row);
    void applyText();
    void applyCondition();
    void addColumn();
    void moveColumn(int delta);
    int currentColumn() const;

    QtTextMeasurer mMeasurer;
    FormDesigner mDesigner;
    DesignerPageView *mView = nullptr;
    QComboBox *mTable = nullptr;
    QListWidget *mFields = nullptr;
    QTableWidget *mColumns = nullptr;
    QComboBox *mBand = nullptr;
    QListWidget *mElements = nullptr;
    QLineEdit *mText = nullptr;
    QComboBox *mAlign = nullptr;
    QLineEdit *mCondition = nullptr;
    QListWidget *mMessages = nullptr;
    bool mFilling = false;
};

} // namespace report
