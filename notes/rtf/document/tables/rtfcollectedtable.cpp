#include "notes/rtf/document/tables/rtfcollectedtable.h"

int RtfCollectedTable::FormatIndex(const QTextFormat &format)
{
    // Formats repeat from cell to cell: the last few are looked at.
    constexpr size_t kLookBack = 8;
    for (size_t i = formats.size(); i > 0 && i + kLookBack > formats.size(); --i) {
        if (formats[i - 1] == format)
            return int(i - 1);
    }
    formats.push_back(format);
    return int(formats.size() - 1);
}

void RtfCollectedTable::Append(const RtfCellOp &op)
{
    ops.push_back(op);
    cells.back().end = qsizetype(ops.size());
}
