#pragma once

#include <QtGlobal>

// The words of a table row: where text goes, and the row's definition as
// the table builder takes it (the reader's word table maps names to them).
enum class RtfTableWord : quint8 {
    // where text goes
    InTable,
    Level,
    Cell,
    NestedCell,
    Row,
    NestedRow,
    // the row's definition
    RowDefaults,
    CellBoundary,
    RowLeft,
    RowGap,
    RowHeight, // \trrh: at least, or exactly when negative
    RowAlignLeft,
    RowAlignCenter,
    RowAlignRight,
    RowBorderTop,
    RowBorderLeft,
    RowBorderBottom,
    RowBorderRight,
    RowBorderHorizontal,
    RowBorderVertical,
    CellBorderTop,
    CellBorderLeft,
    CellBorderBottom,
    CellBorderRight,
    OtherBorder, // a character's or the page's, or a bar beside a paragraph: not drawn
    BorderSingle,
    BorderThick,
    BorderDouble,
    BorderDotted,
    BorderDashed,
    BorderShadow, // \brdrsh: drawn as a single line, but a box of its own
    BorderNone,
    BorderWidth,
    BorderColour,
    BorderSpace, // \brsp: a paragraph border's distance from the text
    CellMergeFirst,
    CellMerge,
    CellVerticalMergeFirst,
    CellVerticalMerge,
    CellBackground,
    CellPattern,
    CellShading,
    CellAlignTop,
    CellAlignCenter,
    CellAlignBottom,
    // Which way a cell's text runs. \cltxlrtbv turns only East Asian
    // characters, which stand upright in their lines: its lines run across.
    CellTextAcross, // \cltxlrtb, \cltxlrtbv
    CellTextUpward, // \cltxbtlr
    CellTextDownward, // \cltxtbrl, \cltxtbrlv
    RowPadTop, // \trpaddt...: by RtfSide order
    RowPadLeft,
    RowPadBottom,
    RowPadRight,
    CellPadTop, // \clpadt...
    CellPadLeft,
    CellPadBottom,
    CellPadRight,
};
