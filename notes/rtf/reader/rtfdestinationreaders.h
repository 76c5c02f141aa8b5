#pragma once

#include "notes/rtf/reader/rtfdestination.h"
#include "notes/rtf/reader/rtfgroupstate.h"

#include <array>

// The reader of each destination, and so of the current group's text; none
// for the body and for skipped groups.
class RtfDestinationReaders
{
public:
    explicit RtfDestinationReaders(const RtfGroupStack &groups)
        : m_groups(groups)
    { }

    void Set(RtfDestination destination, RtfDestinationReader &reader)
    {
        m_readers[size_t(destination)] = &reader;
    }
    // The current group's reader.
    RtfDestinationReader *Current() const;
    // The body, or a destination whose text shows with it (a list label).
    bool InText() const;

private:
    const RtfGroupStack &m_groups;
    std::array<RtfDestinationReader *, size_t(RtfDestination::Count)> m_readers {};
};

inline RtfDestinationReader *RtfDestinationReaders::Current() const
{
    return m_readers[size_t(m_groups.State().reading.destination)];
}

inline bool RtfDestinationReaders::InText() const
{
    const RtfDestinationReader *reader = Current();
    return reader ? reader->ShowsText() : m_groups.State().reading.destination == RtfDestination::Body;
}
