// The window of the small form designer ("Designer"): the page as it prints
// for the first record, the variables, the element's properties and the
// messages. All editing goes through FormDesigner; this only shows it.
#pragma once

#include "platform/report/formdesigner.h"
#include "platform/report/windows/reportrenderer.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace report {

// The page with the selected element framed. Mouse: click selects, drag
// moves, drag of the corner grip resizes. Keys: arrows move by half a
// millimetre, with Shift they resize.
class DesignerPageView : public QWidget {
public:
    DesignerPageView(FormDesigner &designer, QWidget *parent = nullptr);
    QPointF toWidget(QPointF mm) const;
    QPointF toPaper(QPointF widgetPoint) const;
    QSize sizeHint() const override;

    // Told after an edit on the page, and after a new selection.
    std::function<void()> edited;
    std::function<void()> selectionChanged;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double scale() const;
    FormDesigner &mDesigner;
    enum class Drag { None, Move, Resize } mDrag = Drag::None;
    QPointF mLast;
};

class FormDesignerWindow : public QWidget {
public:
    FormDesignerWindow(QWidget *parent = nullptr);
    ~FormDesignerWindow() override;

    // Opens the form; false (and a message to the user) when it cannot be used.
    bool open(const QString &formFolder, const QString &fileName, const QString &shippedFolder,
              const QList<DesignerVariable> &variables, bool restricted);

    FormDesigner &designer() { return mDesigner; }
    DesignerPageView *pageView() const { return mView; }

private:
    void refresh();
    void showSelection();
    void applyText();
    void applyFont();
    void applyCondition();
    void insertVariable();
    void save();
    void saveAs();
    void openOther();
    void restore();
    void addElement(Element::Kind kind);

    QtTextMeasurer mMeasurer;
    FormDesigner mDesigner;
    DesignerPageView *mView = nullptr;
    QTreeWidget *mVariables = nullptr;
    QLineEdit *mText = nullptr;
    QComboBox *mFamily = nullptr;
    QDoubleSpinBox *mSize = nullptr;
    QCheckBox *mBold = nullptr;
    QComboBox *mAlign = nullptr;
    QLineEdit *mCondition = nullptr;
    QComboBox *mCard = nullptr;
    QListWidget *mMessages = nullptr;
    QPushButton *mSave = nullptr;
    QPushButton *mSaveAs = nullptr;
    QPushButton *mOpen = nullptr;
    QPushButton *mRestore = nullptr;
    QList<QPushButton *> mElementButtons;  // new text, line, box; delete
    bool mShowing = false;
};

// Opens a designer window (deleted when closed) and returns it.
FormDesignerWindow *openFormDesigner(const QString &formFolder, const QString &fileName, const QString &shippedFolder,
                                     const QList<DesignerVariable> &variables, bool restricted);

} // namespace report
