// The value-and-scope choices of the master-data window ("1. Fremdsprache",
// "Wahlpflichtfach", "Profilfach", "Religionsunterricht"): the codes each
// dialog offers, the scope codes, and the rule that enables OK. The dialogs
// in candidate/windows only show this state; keeping it here lets the rule be
// tested without widgets.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace masterdata {

enum class ScopeDialog { ForeignLanguage, Elective, ProfileSubject, Religion };

// Which candidates get the chosen value.
inline constexpr const char *kScopeCurrent = "1";  // the current candidate
inline constexpr const char *kScopeClass = "2";    // every candidate of its class
inline constexpr const char *kScopeAll = "3";      // every candidate
inline constexpr const char *kScopeMarked = "4";   // the rows selected in the table

// What a property answers before its control holds a choice: none of the codes.
inline constexpr const char *kNoChoice = "0";

struct ChoiceButton {
    QString code;
    QString name;     // object name of the radio button
    QString caption;
};

// The four scope buttons of every dialog, in code order.
const QList<ChoiceButton> &scopeButtons();
// The value buttons of a radio-button dialog, top to bottom; empty for Religion.
const QList<ChoiceButton> &valueButtons(ScopeDialog dialog);
// Caption of the dialog window.
QString dialogCaption(ScopeDialog dialog);

// The eleven religion classes in list order; an entry's code is its position.
QStringList GETRELUNTER();

class ScopeChoice {
public:
    explicit ScopeChoice(ScopeDialog dialog) : mDialog(dialog) {}

    ScopeDialog dialog() const { return mDialog; }

    // The value control now holds code (a pressed radio button, a selected
    // list entry). Does not by itself evaluate the OK rule.
    void setValue(const QString &code) { mValue = code; }
    void setScope(const QString &code) { mScope = code; }

    // A click on any button of the dialog (radio buttons included), or a
    // double click in the religion list: evaluates the OK rule. Once
    // enabled, OK stays enabled.
    void buttonClicked() { evaluate(); }
    void listDoubleClicked() { evaluate(); }

    bool okEnabled() const { return mOkEnabled; }
    // The value code (FREMD or WAHL) and the scope code (PUPIL); kNoChoice
    // before a choice.
    QString value() const { return mValue; }
    QString scope() const { return mScope; }

private:
    void evaluate();

    ScopeDialog mDialog;
    QString mValue = QString::fromLatin1(kNoChoice);
    QString mScope = QString::fromLatin1(kNoChoice);
    bool mOkEnabled = false;
};

} // namespace masterdata
