// DTANOTENEINGABE: the subject-wise mark entry. One mark field of every
// listed candidate (the subject filter, status below 3) in a grid; each
// typed mark is checked and committed at once. Every close, by either
// button or the close box, first recalculates exam performances, final
// marks and averages of the listed candidates (once), then gives the
// owner its toolbar and menu back.
#pragma once

#include "domain/windows/datagridwindow.h"

#include <QStringList>

#include <memory>

namespace Ui {
class DTANOTENEINGABE_VO;
}
namespace dbf {
class DBSERVER;
}

class DTANOTENEINGABE : public DataGridWindow {
    Q_OBJECT
public:
    // Which marks the window takes: "Weitere Noteneingabe" asks for the next
    // subject of the same kind.
    enum class MarkKind { Year, Exam };

    // fieldList: the mark field first; subjectFilter: the subject's filter
    // text. The owner sets the caption and shows the window.
    DTANOTENEINGABE(MarkEntryOwner *owner, MarkKind kind, const QStringList &fieldList, const QString &subjectFilter);
    ~DTANOTENEINGABE() override;

    MarkKind markKind() const { return mKind; }
    // The name under which this window holds the owner's menu.
    QString menuHolder() const;
    BBROWSER *grid() const override;

    void POSTINIT();
    void COLUMNWIDTHAUTONOTE(const QString &field);
    // Recalculates every listed candidate; false when a write failed.
    bool ENDNOTEN();

public slots:
    void PSHCLOSE();
    void PSHNOTENEINGABE();

protected:
    bool QUERYCLOSE() override;

private:
    std::unique_ptr<Ui::DTANOTENEINGABE_VO> mUi;
    MarkKind mKind;
    QStringList mFieldList;
    QString mFilter;
    bool mRecalculated = false;
    bool mCalculating = false;
};
