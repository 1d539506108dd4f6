// DTAKORREKTURNOTEN: the two corrector marks of a written exam (subject 1
// Deutsch, 2 Englisch, 3 Mathematik) for every candidate with status below
// 3. Each typed corrector mark is checked and committed at once; "Durch-
// schnitt berechnen und eintragen" writes the written exam mark of every
// listed candidate whose two corrector marks are both there.
#pragma once

#include "domain/markentry.h"
#include "domain/windows/datagridwindow.h"

#include <memory>
#include <optional>

namespace Ui {
class DTAKORREKTURNOTEN_VO;
}
namespace dbf {
class DBSERVER;
}

class DTAKORREKTURNOTEN : public DataGridWindow {
    Q_OBJECT
public:
    // subject 1 to 3; the window sets its caption ("Korrekturnoten DEUTSCH").
    DTAKORREKTURNOTEN(MarkEntryOwner *owner, int subject);
    ~DTAKORREKTURNOTEN() override;

    BBROWSER *grid() const override;
    int subject() const { return mSubject; }

    void POSTINIT();
    void COLUMNWIDTHAUTONOTE(const QString &field);

public slots:
    // Writes the written exam marks and says so; returns after the message.
    void PSHSCHNITT();
    void PSHDRUCKEN();
    void PSHCLOSE();

protected:
    bool QUERYCLOSE() override;

private:
    std::unique_ptr<Ui::DTAKORREKTURNOTEN_VO> mUi;
    int mSubject;
    std::optional<domain::CorrectorSubject> mFields;
};
