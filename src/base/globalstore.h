// The process-wide store of named values: paths of the folder model, the
// school number, the workstation user, the release constants, the display
// settings and a few state flags. Keys compare without regard to letter case
// (the program writes them in upper case, e.g. "CDATPFAD"); entries keep the
// order of their first insertion. Values are QVariant: text QString, number
// double or int, logical bool, date QDate, GUI objects (edit font, focus
// brushes) as their Qt value types. Readers look values up at the moment of
// use and keep no copy, so a changed setting takes effect at the next read.
//
// The archive passwords "ZIPPW" and "ZIPPWEXPORT" and the update address
// "CURLUPDATE" are never held in the store: GETGLOBAL reads them from the
// installation file (installation.h) at each call. Callers must not log them.
//
// Used from the GUI thread only; there is no lock.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

class QObject;

enum class GlobalAction { Get, Set, Add, ReleaseAll };

// The worker behind the four functions below. Get returns the stored value
// or an invalid QVariant; Set and Add store value and return the previous
// value when the key was present, else value; ReleaseAll drops the store.
QVariant FUNGLOBAL(const QString &key, const QVariant &value, GlobalAction action);

// The value stored under key, or an invalid (empty) QVariant. Never adds an entry.
QVariant GETGLOBAL(const QString &key);
// Stores value under key; returns the previous value, or value when the key was new.
QVariant SETGLOBAL(const QString &key, const QVariant &value);
// Same as SETGLOBAL.
QVariant ADDGLOBAL(const QString &key, const QVariant &value);
// Drops every entry (the GUI objects with them). A later access starts a new, empty store.
void AXITGLOBAL();

// Convenience readers: the text, number or logical under key (empty, 0, false when absent).
QString globalText(const QString &key);
double globalNumber(const QString &key);
bool globalFlag(const QString &key);

// LFOCUS, the switch of the mark checks: TRUE in normal operation; the mark
// fields of the candidate window check and report a typed mark only while it
// is TRUE. Code that moves a candidates server itself, so that a window's
// fields are filled anew, holds a MarkChecksOff for the time of the move:
// the text changes the move causes are not the user's typing. This guard is
// the one way the program sets the key.
class MarkChecksOff {
public:
    // Sets LFOCUS to FALSE (adding the key when missing).
    MarkChecksOff();
    // Gives LFOCUS back the value it had before, TRUE when it had none, however
    // the scope ends; guards nest.
    ~MarkChecksOff();
    MarkChecksOff(const MarkChecksOff &) = delete;
    MarkChecksOff &operator=(const MarkChecksOff &) = delete;

private:
    QVariant mBefore;
};

// Whether LFOCUS is TRUE (FALSE too when the key is missing).
bool markChecksOn();

// Number of entries and their keys in order (for tests and the error log's state dump;
// the dump must leave out the values).
QStringList globalKeys();

// True when the exact class of object (not a base class) is one of classNames.
bool ISINSTANCEINLIST(const QObject *object, const QStringList &classNames);

// Release constants.
inline constexpr const char *kProgramName = "ZU-Zurivorazarerezu";
inline constexpr const char *kProgramVersion = "13.1.001";
inline constexpr const char *kBuildDate = "(23.11.2025)";
inline constexpr const char *kExamYear = "2026";
inline constexpr const char *kProgramFile = "QVPW_HS.EXE";
inline constexpr const char *kWindowPositionFile = "QVPW_HS.INI";
// Folder of the update files on the update server.
inline constexpr const char *kUpdateServerPath = "/updates/qvprhs13/";

// Stores the built-in values: QVEXE, QVPRGNAME, QVVERSION, ERSTELLUNGSDATUM,
// QVINIDATEI, QVTITEL, the GUI objects (when a provider is set, see below)
// and CPRUEFUNGSJAHR. ZIPPW, ZIPPWEXPORT and CURLUPDATE are read on demand.
void GENERATEGLOBALS();

// The GUI objects of the store (EDITFONT, BRUSHFOCUS, BRUSHNOTFOCUS) need Qt
// Gui, which this library does not link; the windows register a provider at
// start-up, and GENERATEGLOBALS stores what it returns, in order.
using GuiGlobalsProvider = std::function<QList<std::pair<QString, QVariant>>()>;
void setGuiGlobalsProvider(GuiGlobalsProvider provider);
