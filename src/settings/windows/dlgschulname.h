// DLGSCHULNAME: "Ausdruck Schulname auf Zeugnisformular". Shows the two
// school-name lines of the shared settings in the font stored for the
// certificate form; "Schrift ändern" changes the preview font through the
// system's font dialog, "Eingabe speichern" stores it (result 1), "Abbruch"
// closes without storing (result 2). Opened by the page method PSHSCHRIFT,
// which no control calls.
#pragma once

#include "settings/model/setupsettings.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class DLGSCHULNAME_VO;
}

class DLGSCHULNAME : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSaved = 1;
    static constexpr int kCancelled = 2;
    // The font chooser; nothing when cancelled. The system's font dialog
    // unless replaced (tests).
    using FontChooser = std::function<std::optional<QFont>(const QFont &current, QWidget *owner)>;

    DLGSCHULNAME(QWidget *owner, QString sharedIni, FontChooser chooser = {});
    ~DLGSCHULNAME() override;

    QFont previewFont() const { return mFont; }

public slots:
    void PSHCHANGE();
    void PSHOK();
    void PSHCANCEL();

private:
    void applyFont();

    std::unique_ptr<Ui::DLGSCHULNAME_VO> mUi;
    QString mSharedIni;
    FontChooser mChooser;
    QFont mFont;
};

// Font of the stored settings and back.
QFont toQFont(const setup::SchoolNameFont &font);
setup::SchoolNameFont fromQFont(const QFont &font);
