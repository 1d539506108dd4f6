// Comparing the stored structure of a table with the structure its class
// or layout prescribes.
#pragma once

#include "data/schemaserver.h"
#include "platform/dbf/dbfstructure.h"

namespace dbcheck {

// The structure rows of a class's field descriptions, in their order: name,
// type letter, width and decimals of each field specification.
dbf::Structure FIELDDESC2STRUCT(const QList<data::FieldDescEntry> &descriptions);

// True when a and b hold the same number of fields in the same order and
// each pair has the same name and type letter (letter case aside), the same
// width and the same decimals. A field of the same name with another type,
// width or decimals, a field more or less, or another order make them differ.
bool AEQUAL(const dbf::Structure &a, const dbf::Structure &b);

// The looser comparison of the mail-merge file: true when the file holds at
// least as many fields as the layout and its first fields match the layout
// position by position in name (exactly), type, width and decimals; fields
// after them are not looked at.
bool beginsWithLayout(const dbf::Structure &stored, const dbf::Structure &layout);

} // namespace dbcheck
