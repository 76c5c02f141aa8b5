#pragma once

#include <QFont>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <tuple>

// A font as a document asks Qt for it: a family (empty: the document's
// font) with its class, a style and a size. Qt makes a font engine for
// each one and walks all of them as its cache grows (QFontCache::
// decreaseCache on every insertion), so a note's fonts cost the square of
// their number: 8,000 took 13 s to lay out.
struct RtfFontFace
{
    QString family;
    QFont::StyleHint hint = QFont::AnyStyle;
    bool bold = false;
    bool italic = false;
    int halfPoints = 24;

    bool operator==(const RtfFontFace &other) const
    {
        return halfPoints == other.halfPoints && bold == other.bold && italic == other.italic
            && hint == other.hint && family == other.family;
    }
    bool operator!=(const RtfFontFace &other) const { return !(*this == other); }
};

// The fonts one document shows: each font asked for, while fewer than
// RtfLimit::kMaxFontFaces are in use; past that, the nearest one in use
// (see Shown), so that no document asks Qt for more.
class RtfFontBudget
{
public:
    // `asked`, or past the limit the font in use nearest to it: the same
    // family and style at the nearest size, else the family in another
    // style, else the document's first font, each at the nearest size.
    RtfFontFace Shown(const RtfFontFace &asked);
    qsizetype Count() const { return m_count; }

private:
    using Style = std::tuple<QString, int, bool, bool>; // family, hint, bold, italic
    static Style StyleOf(const RtfFontFace &face);
    static RtfFontFace At(const Style &style, const std::set<int> &sizes, int halfPoints);

    std::map<Style, std::set<int>> m_sizes; // the sizes in use of each style
    std::optional<Style> m_first;
    qsizetype m_count = 0;
};
