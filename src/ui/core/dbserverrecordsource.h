// The data server of the table engine as the record source of a data window.
// Moves made through this adapter announce themselves first, so that the
// window's pending edits are written into the record being left; moves made
// directly on the server are heard of afterwards only (the server has no
// before-move notice), so data windows move through the adapter.
#pragma once

#include "platform/dbf/dbserver.h"
#include "ui/core/recordsource.h"

#include <functional>

class DbServerRecordSource : public RecordSource, public dbf::ServerObserver {
    Q_OBJECT
public:
    // Attaches to server (not owned; it must outlive the adapter).
    explicit DbServerRecordSource(dbf::DBSERVER &server, QObject *parent = nullptr);
    ~DbServerRecordSource() override;

    std::optional<UiFieldSpec> fieldSpec(const QString &name) const override;
    QVariant fieldGet(const QString &name) const override;
    bool fieldPut(const QString &name, const QVariant &value) override;
    QString errorText() const override { return mError; }
    // The engine's warning when it opened a table meant for writing only for
    // reading (a table shorter than its header says).
    QString readOnlyReason() const override;

    // Moves of the window; each announces itself before the server moves.
    // When the record left was deleted elsewhere, its edits are dropped with
    // a message (dropEditsOfDeletedRecord) and the move is made.
    bool SKIP(int count = 1);
    bool GOTOP();
    bool GOBOTTOM();
    bool GOTO(quint32 recno);
    // Writes the pending edits of the window and the record to the file.
    bool COMMIT();

    dbf::DBSERVER &server() const { return mServer; }

    void notify(dbf::DBSERVER &server, dbf::Notification what, quint32 recno) override;

private:
    bool move(const std::function<bool()> &step);
    bool finishMove(bool ok);

    dbf::DBSERVER &mServer;
    QString mError;
    bool mPutting = false;
};
