// The type in which the program reads and writes a field's value, fixed by
// the field's type letter, width and decimals.
#pragma once

#include "platform/dbf/dbfstructure.h"

namespace data {

enum class ProgramType {
    Text,     // C and M: QString
    Date,     // D: QDate (a null date for a blank one)
    Logical,  // L: bool
    Integer,  // N without decimals and narrower than 10: 32-bit int
    Float,    // N with decimals or 10 wide and more: double
};

// The program type of a field. I reads as Integer, the other numeric types
// (F, B, Y) as Float, T as Date.
ProgramType programType(const dbf::FieldSpec &spec);

} // namespace data
