#include "notes/rtf/document/rtflabelshift.h"

#include <QFontMetricsF>
#include <QString>

void RtfLabelShift::Measure(const QString &text, const QFont &font)
{
    const qsizetype tab = text.indexOf(u'\t');
    m_label.width += QFontMetricsF(font).horizontalAdvance(tab < 0 ? text : text.first(tab));
    m_label.measuring = tab < 0;
}

void RtfLabelShift::End()
{
    if (m_label.justify != 0)
        m_shift = m_label.justify == 2 ? m_label.width : m_label.width / 2;
    m_label = {};
}
