#pragma once

#include <QtGlobal>

class QFont;
class QString;

// A list label centred on or ending at its first line's indent starts the
// line before the indent: by half the label's width or all of it, measured
// up to the label's tab (RtfLaidOutParagraph::labelShift).
class RtfLabelShift
{
public:
    // `justify` 1 centres the label on the indent, 2 ends it there, 0 leaves
    // it where it is (RtfListLevel::justify).
    void Begin(int justify) { m_label = Label {justify, justify != 0}; }
    bool Measuring() const { return m_label.measuring; }
    // A run of the label, shown in `font`.
    void Measure(const QString &text, const QFont &font);
    void End();
    // The shift of the paragraph ending now; the next one starts with none.
    qreal Take()
    {
        const qreal shift = m_shift;
        m_shift = 0;
        return shift;
    }

private:
    // The label being appended.
    struct Label
    {
        int justify = 0;
        bool measuring = false;
        qreal width = 0;
    };
    Label m_label;
    qreal m_shift = 0;
};
