#pragma once

#include "notes/rtf/document/tables/rtfcollectedtable.h"

#include <utility>

class QTextCursor;
class QTextTable;

// Builds a collected table at `cursor`: each row's cells on one grid of all
// the rows' edges (rows so unlike that the grid would grow out of proportion
// go on in a table of their own below), merged cells spanning, the borders
// and shading the file gives, and the cells' content replayed in order.
// Returns the first and the last Qt table it made.
std::pair<QTextTable *, QTextTable *> BuildTableGrid(const RtfTables &tables, QTextCursor &cursor,
                                                     RtfCollectedTable &table);
