/*
 * Chooses the program type by the type letter; N alone also depends on width and decimals.
 */
#include "programtype.h"

namespace data {

ProgramType programType(const dbf::FieldSpec &spec)
{
    switch (spec.type) {
    case 'C':
    case 'M':
        return ProgramType::Text;
    case 'D':
    case 'T':
        return ProgramType::Date;
    case 'L':
        return ProgramType::Logical;
    case 'N':
        // Nine digits reach 999999999, which fits 32 bits; ten digits may not.
        return (spec.decimals == 0 && spec.width < 10) ? ProgramType::Integer : ProgramType::Float;
    case 'I':
        return ProgramType::Integer;
    default:
        return ProgramType::Float;
    }
}

} // namespace data
