/*
 * Gives back, when a group ends, just the sections that group changed, each from its own stack of
 * copies.
 */
#include "notes/rtf/reader/rtfgroupstate.h"

void RtfGroupStack::Close()
{
    if (m_changed.empty())
        return;
    const quint8 changed = m_changed.back();
    m_changed.pop_back();
    if (changed & kChr)
        Restore(m_state.chr, m_savedChr);
    if (changed & kPara)
        Restore(m_state.para, m_savedPara);
    if (changed & kReading)
        Restore(m_state.reading, m_savedReading);
}
