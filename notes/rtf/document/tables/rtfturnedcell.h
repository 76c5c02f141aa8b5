#pragma once

#include "notes/rtf/document/tables/rtfcollectedtable.h"

// What a cell whose text is turned (notes/rtf/document/turnedtext.h) holds
// and needs, before it is built.

// Whether the text of `content` can be turned: pictures and nested tables
// cannot, and a cell holding one is set across.
bool CanTurn(const RtfCollectedTable &table, const RtfCellContent &content);

// The length in pixels of the longest line the text of `content` turned
// makes: each paragraph on one line with its indents, as word processors
// set a turned heading, but no longer than `longest`, where a longer one
// breaks.
qreal TurnedLineLength(const RtfCollectedTable &table, const RtfCellContent &content, qreal longest);
