#include "notes/rtf/document/tables/rtfturnedcell.h"

#include <QFontMetricsF>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <algorithm>

bool CanTurn(const RtfCollectedTable &table, const RtfCellContent &content)
{
    for (qsizetype i = content.first; i < content.end; ++i) {
        const RtfCellOp::Kind kind = table.ops[size_t(i)].kind;
        if (kind == RtfCellOp::Kind::Image || kind == RtfCellOp::Kind::Table)
            return false;
    }
    return true;
}

qreal TurnedLineLength(const RtfCollectedTable &table, const RtfCellContent &content, qreal longest)
{
    qreal length = 0;
    qreal line = 0; // the paragraph going on: its text
    qreal indents = 0; // and its indents
    const auto paragraph = [&](const QTextFormat &format) {
        const QTextBlockFormat block = format.toBlockFormat();
        indents = std::max<qreal>(0, block.leftMargin() + block.rightMargin() + block.textIndent());
    };
    for (qsizetype i = content.first; i < content.end && length < longest; ++i) {
        const RtfCellOp &op = table.ops[size_t(i)];
        switch (op.kind) {
        case RtfCellOp::Kind::Text: {
            const QFontMetricsF metrics(table.formats[size_t(op.index)].toCharFormat().font());
            const QStringView text = QStringView(table.text).mid(op.start, op.length);
            qsizetype start = 0;
            // A line break (\line) ends a line of the paragraph.
            for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
                 at = text.indexOf(QChar::LineSeparator, start)) {
                length = std::max(length,
                                  line + metrics.horizontalAdvance(text.mid(start, at - start).toString())
                                      + indents);
                line = 0;
                start = at + 1;
            }
            line += metrics.horizontalAdvance(text.mid(start).toString());
            break;
        }
        case RtfCellOp::Kind::NewBlock:
            length = std::max(length, line + indents);
            line = 0;
            paragraph(table.formats[size_t(op.index)]);
            break;
        case RtfCellOp::Kind::BlockFormat:
            paragraph(table.formats[size_t(op.index)]);
            break;
        case RtfCellOp::Kind::Image:
        case RtfCellOp::Kind::Table:
            break;
        }
    }
    return std::min(std::max(length, line + indents), longest);
}
