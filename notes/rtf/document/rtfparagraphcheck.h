#pragma once

#include <functional>

class QTextBlock;
class QTextTable;

// Looks at the document as the reader builds it: each paragraph outside
// tables as soon as it is finished (the last one at the end of the file),
// and each table, whole, once it is built (a long one is built as several
// tables, one below another). False stops the reading there. While the
// reader builds, Qt's frameAt() and a cell's frame iterator do not yet see
// the tables built (nor the tables nested in them): a check that measures
// a table by its frames does so once the reading is over.
struct RtfParagraphCheck
{
    std::function<bool(const QTextBlock &paragraph)> paragraph;
    std::function<bool(const QTextTable &table)> table;
};
