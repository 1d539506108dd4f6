// What the rules of the candidate window hand to the window: states of
// controls by their names and writes of fields. The rules are free functions
// over a record or plain values; the window applies what they return and
// repeats none of their logic.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>

namespace candidate {

// The state a rule gives one control. A mark control that is "off" is
// disabled (and drawn on the unavailable background); its caption is named
// separately with the same state.
struct ControlState {
    bool enabled = true;
    bool visible = true;
    std::optional<QString> text;  // set only where the rule sets the text

    friend bool operator==(const ControlState &, const ControlState &) = default;
};

// Control name -> state. A rule names every control it governs, for every
// record, so that applying the rules of one candidate after those of another
// gives the state of the second alone.
using ControlStates = std::map<QString, ControlState>;

struct FieldWrite {
    QString field;
    QVariant value;

    friend bool operator==(const FieldWrite &, const FieldWrite &) = default;
};
using FieldWrites = QList<FieldWrite>;

} // namespace candidate
