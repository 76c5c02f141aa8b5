#pragma once

#include "notes/rtf/document/tables/rtfcollectedtable.h"

#include <QTextCharFormat>

// Word turns the text of a cell set vertically (\cltxbtlr, \cltxtbrl...),
// as narrow column headings are; Qt sets every cell's text across. Such a
// cell's text is set smaller instead, down to kSmallestVerticalTextPoints,
// until its longest word fits the cell's width, so that no word breaks.

inline constexpr qreal kSmallestVerticalTextPoints = 4;

// What the text of `content` is scaled by to fit `width` pixels: 1 where it
// fits as it is.
qreal VerticalTextScale(const RtfCollectedTable &table, const RtfCellContent &content, qreal width);
QTextCharFormat ScaledText(QTextCharFormat format, qreal scale);
