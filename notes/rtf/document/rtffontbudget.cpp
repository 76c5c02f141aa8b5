#include "notes/rtf/document/rtffontbudget.h"

#include "notes/rtf/document/rtflimits.h"

#include <iterator>
#include <limits>

RtfFontBudget::Style RtfFontBudget::StyleOf(const RtfFontFace &face)
{
    return {face.family, int(face.hint), face.bold, face.italic};
}

// The size of `sizes` nearest `halfPoints`, the smaller of two as near.
RtfFontFace RtfFontBudget::At(const Style &style, const std::set<int> &sizes, int halfPoints)
{
    auto nearest = sizes.lower_bound(halfPoints);
    if (nearest == sizes.end()
        || (nearest != sizes.begin() && halfPoints - *std::prev(nearest) <= *nearest - halfPoints))
        nearest = std::prev(nearest);
    const auto &[family, hint, bold, italic] = style;
    return {family, QFont::StyleHint(hint), bold, italic, *nearest};
}

RtfFontFace RtfFontBudget::Shown(const RtfFontFace &asked)
{
    const Style style = StyleOf(asked);
    auto sizes = m_sizes.find(style);
    if (sizes != m_sizes.end() && sizes->second.count(asked.halfPoints))
        return asked;
    if (m_count < RtfLimit::kMaxFontFaces) {
        if (sizes == m_sizes.end())
            sizes = m_sizes.emplace(style, std::set<int>()).first;
        sizes->second.insert(asked.halfPoints);
        if (!m_first)
            m_first = style;
        ++m_count;
        return asked;
    }
    if (sizes == m_sizes.end()) {
        // The family's first style in use, if any: styles of one family sort together.
        sizes = m_sizes.lower_bound({asked.family, std::numeric_limits<int>::min(), false, false});
        if (sizes == m_sizes.end() || std::get<0>(sizes->first) != asked.family)
            sizes = m_sizes.find(*m_first);
    }
    return At(sizes->first, sizes->second, asked.halfPoints);
}
