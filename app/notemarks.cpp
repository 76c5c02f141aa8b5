#include "app/notemarks.h"

#include "app/borderpainter.h"
#include "app/shadowpainter.h"
#include "app/tabmarkpainter.h"
#include "app/turnedcells.h"
#include "app/underlinepainter.h"
#include "notes/rtf/document/doubleunderline.h"
#include "notes/rtf/document/paragraphborders.h"
#include "notes/rtf/document/tabmarks.h"
#include "notes/rtf/document/textshadow.h"
#include "notes/rtf/document/turnedtext.h"

#include <QTextDocument>
#include <QTextFormat>

#include <algorithm>
#include <array>

namespace {

// Every mark the box draws, in the order they are drawn: a new mark is a
// line here.
constexpr std::array kNoteMarks = {
    NoteMark {MarkPhase::UnderText, HasTextShadow, PaintTextShadows},
    NoteMark {MarkPhase::OverText, HasTabLeaders, PaintTabLeaders},
    NoteMark {MarkPhase::OverText, HasTabBars, PaintTabBars},
    NoteMark {MarkPhase::OverText, HasDoubleUnderline, PaintSecondUnderlines},
    NoteMark {MarkPhase::OverText, HasParagraphBorders, PaintParagraphBorders},
    NoteMark {MarkPhase::OverText, IsTurned, nullptr, PaintTurnedCells},
};

} // namespace

NoteMarks::NoteMarks(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    for (const NoteMark &mark : kNoteMarks) {
        if (std::any_of(formats.begin(), formats.end(), mark.in))
            m_marks.push_back(&mark);
    }
}

bool NoteMarks::Has(MarkPhase phase) const
{
    return std::any_of(m_marks.begin(), m_marks.end(),
                       [phase](const NoteMark *mark) { return mark->phase == phase; });
}

void NoteMarks::Paint(QPainter &painter, MarkPhase phase, const NotesInSight &sight) const
{
    for (const BlockInSight &shown : sight.blocks) {
        for (const NoteMark *mark : m_marks) {
            if (mark->phase == phase && mark->paint)
                mark->paint(painter, shown.block, shown.topLeft, sight.look.text);
        }
    }
    for (const NoteMark *mark : m_marks) {
        if (mark->phase == phase && mark->paintInSight)
            mark->paintInSight(painter, sight);
    }
}
