#pragma once

#include <QtGlobal>

#include <chrono>

// What a profiled read measures (rtf2text --profile): where reading a file
// and building its document take turns, the time the document sink spends
// building in Qt's document (making Qt's formats, inserting runs, blocks,
// pictures and tables, closing the edit), so that the reading around it
// can be told apart; and what the pictures cost. A read without a profile
// looks at no clock.
struct RtfReadProfile
{
    qint64 buildNanoseconds = 0;
    qint64 pictureNanoseconds = 0; // decoding and reducing pictures
    qint64 metafileRecords = 0; // played
    int buildDepth = 0; // RtfBuildTime scopes open
};

// Adds the time it lives to the profile's build time, where a profile is
// given; a scope inside another adds nothing of its own.
class RtfBuildTime
{
public:
    explicit RtfBuildTime(RtfReadProfile *profile)
        : m_profile(profile)
    {
        if (m_profile && m_profile->buildDepth++ == 0)
            m_start = Clock::now();
    }
    ~RtfBuildTime()
    {
        if (m_profile && --m_profile->buildDepth == 0)
            m_profile->buildNanoseconds
                += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - m_start).count();
    }
    RtfBuildTime(const RtfBuildTime &) = delete;
    RtfBuildTime &operator=(const RtfBuildTime &) = delete;

private:
    using Clock = std::chrono::steady_clock;
    RtfReadProfile *m_profile;
    Clock::time_point m_start {};
};
