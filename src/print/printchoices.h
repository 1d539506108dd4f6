// The questions a printout asks before it prints: a class, a subject, the
// return date of the registration forms, a core subject. The windows install
// the dialogs (DLGKLASSE, DLGFACH, DLGFRAGE, DLGKERNFACH); tests install a
// scripted fake. Without an installed one every question is cancelled.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace print {

// Who owns a choice dialog: the candidate window's owner (the shell), the
// candidate window itself, or the shell's own owner.
enum class ChoiceOwner { WindowOwner, Window, ShellOwner };

class PrintChoices {
public:
    virtual ~PrintChoices() = default;
    // The class pick over classList (entries as listed, "ALLE" last); the
    // chosen entry exactly as listed, or nothing on "Abbruch".
    virtual std::optional<QString> chooseClass(const QStringList &classList, ChoiceOwner owner) = 0;
    // The subject pick of list kind kind; the position from 1 and the entry
    // text as listed, or nothing on "Abbruch".
    virtual std::optional<std::pair<int, QString>> chooseSubject(int kind, ChoiceOwner owner) = 0;
    // The return date of the registration forms (free text, at most 40
    // characters), or nothing on "Abbruch".
    virtual std::optional<QString> askReturnDate() = 0;
    // The core subject: "1" Deutsch, "2" Englisch, "3" Mathematik, or
    // nothing on "Abbruch".
    virtual std::optional<QString> chooseCoreSubject() = 0;

    // The choices in force; never null.
    static PrintChoices &current();
    // Installs choices (not owned); nullptr restores the one that cancels.
    static void install(PrintChoices *choices);
};

} // namespace print
