// Edit fields that fill themselves: from a file dialog (FILESLE), a folder
// dialog (FOLDERSLE), by handing their text to the owner's search method
// sleSearch(QWidget *field, QString text) (SEARCHSLE), or by showing a running
// clock or stopwatch (TIMERSLE). A double click (or the in-field button of the
// PB variants) opens the dialog or starts the search.
#pragma once

#include "ui/rightsle.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

class QFileDialog;

class FILESLE : public RIGHTSLE {
    Q_OBJECT
public:
    explicit FILESLE(QWidget *owner = nullptr);

    int DIALOGTYPE = 1;  // 1 open dialog, else save-as
    void setTITLE(const QString &title) { mTitle = title; }
    void setINITIALDIRECTORY(const QString &dir) { mInitDir = dir; }
    // Patterns ("*.dbf") and their descriptions; without, "All Files" "*.*".
    void setFILTER(const QStringList &patterns) { mFilter = patterns; }
    void setFILTERDESCRIPTION(const QStringList &descriptions) { mFilterDesc = descriptions; }

    // The dialog as SHOWFILEDIALOG shows it (filters, folder, caption).
    void prepareDialog(QFileDialog &dialog) const;
    // Opens the dialog and takes the chosen file name over; the focus returns to the field.
    void SHOWFILEDIALOG();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString mTitle;
    QString mInitDir;
    QStringList mFilter;
    QStringList mFilterDesc;
};

class PBFILESLE : public FILESLE {
    Q_OBJECT
public:
    explicit PBFILESLE(QWidget *owner = nullptr);
};

class FOLDERSLE : public RIGHTSLE {
    Q_OBJECT
public:
    explicit FOLDERSLE(QWidget *owner = nullptr);

    void setTITLE(const QString &title) { XTITLE = title; }
    void setINITIALDIRECTORY(const QString &dir) { XSTARTFOLDER = dir; }
    // The folder the dialog starts in: the field's text, the root when it is empty.
    QString startFolder() const;
    void SHOWFOLDERDIALOG();

    QString XSTARTFOLDER;
    QString XTITLE = QStringLiteral("Enter Folder");

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class PBFOLDERSLE : public FOLDERSLE {
    Q_OBJECT
public:
    explicit PBFOLDERSLE(QWidget *owner = nullptr);
};

class SEARCHSLE : public RIGHTSLE {
    Q_OBJECT
public:
    explicit SEARCHSLE(QWidget *owner = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class TIMERSLE : public RIGHTSLE {
    Q_OBJECT
public:
    explicit TIMERSLE(QWidget *owner = nullptr);

    int STYLE = 1;       // 0 time of day, 1 seconds, 2 whole minutes, 3 minutes with decimals
    int INTERVAL = 500;  // milliseconds between ticks

    void START();
    void STOP();
    void RESET();
    // One tick: shows the time by STYLE.
    void SLETIMER();
    bool running() const { return mTimer.isActive(); }
    // Seconds counted so far (earlier runs and the current one).
    double elapsedSeconds() const;

private:
    QTimer mTimer;
    QElapsedTimer mClock;  // monotonic: a run across midnight keeps counting
    qint64 mElapsedMs = 0;
};
