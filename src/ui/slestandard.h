// The program's standard edit fields: the edit font, a light-blue background
// while focused and white otherwise. The single-line field moves the focus on
// Enter, Down and Up (Enter in a dialog also presses the dialog's default
// button; a dialog whose buttons are neither default nor auto-default keeps
// Enter for moving on), trims its text on entry and types over the characters of
// number and date fields; the multi-line field keeps Enter and the arrows for
// editing; the combo box has the same look.
#pragma once

#include "ui/core/numberformat.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

class SLESTANDARD : public QLineEdit {
    Q_OBJECT
public:
    using Block = std::function<void(SLESTANDARD *)>;
    using ValidBlock = std::function<bool(SLESTANDARD *)>;

    explicit SLESTANDARD(QWidget *owner = nullptr);

    // The field's picture ("9.9" for a mark, "99.99.9999" for a date); giving a
    // picture does not count as a change by the user.
    void setPICTURE(const QString &picture);
    QString PICTURE() const { return mPicture; }
    // Type letter, width and decimals of the bound field (N and D fields type over).
    void setFieldSpec(const std::optional<UiFieldSpec> &spec);
    std::optional<UiFieldSpec> fieldSpec() const { return mSpec; }
    // Read-only; the background stays white.
    void setREADONLY(bool readOnly);

    // Key table: block runs when the key (Qt::Key) is released; only the first matching entry runs.
    SLESTANDARD &SETKEY(int key, Block block);
    SLESTANDARD &SETRIGHTMOUSEKEY(Block block);
    void setWHENBLOCK(Block block) { mWhen = std::move(block); }
    // Evaluated when the field loses the focus; false keeps the focus in the field
    // and sets the owner's VALID to false and CURRENTCONTROL to the field.
    void setVALIDBLOCK(ValidBlock block) { mValid = std::move(block); }
    // A context menu whose item captions are pasted at the caret when chosen.
    void setContextMenuForCaptions(QMenu *menu);

    // True while typed characters replace the character at the caret.
    bool overwriteMode() const { return mOverwrite; }
    // The text the field shows with input-mask blanks kept.
    QString currentText() const { return displayText(); }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void pasteCaption(const QString &caption);
    void setBackground(const QColor &color);

    QString mPicture;
    std::optional<UiFieldSpec> mSpec;
    std::vector<std::pair<int, Block>> mKeys;
    Block mRightMouse;
    Block mWhen;
    ValidBlock mValid;
    QMenu *mCaptionMenu = nullptr;
    bool mOverwrite = false;
    bool mRefocusing = false;
};

class MLESTANDARD : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MLESTANDARD(QWidget *owner = nullptr);
    void setREADONLY(bool readOnly);
    // A context menu whose captions are pasted, ";" read as a line break.
    void setContextMenuForCaptions(QMenu *menu);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setBackground(const QColor &color);
    QMenu *mCaptionMenu = nullptr;
};

class CMBSTANDARD : public QComboBox {
    Q_OBJECT
public:
    explicit CMBSTANDARD(QWidget *owner = nullptr);
    // The height of the box with its drop-down list.
    int dropDownHeight() const { return 200; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setBackground(const QColor &color);
};

// Applies a background colour to a widget's editable area.
void setEditBackground(QWidget *w, const QColor &color);
