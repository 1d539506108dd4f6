// The six plan tables of the oral exam plan are registered here, in the
// database check's order, once they are defined.
#include "data/schemaregistry.h"

namespace data {

QList<const TableSchema *> examPlanSchemas()
{
    return {};
}

} // namespace data
