#pragma once

#include "notes/rtf/document/rtfformat.h"

#include <QtGlobal>

#include <vector>

// Where the text of a group goes.
enum class RtfDestination : quint8 {
    Body, // the document's text
    Skip, // nowhere: the group is read only to find its end
    FontTable,
    ColourTable,
    Picture,
    Note, // a footnote or endnote: its kind numbers its mark; its text is shown after the body
    FieldInstruction,
    StyleSheet,
    Lists, // \listtable and \listoverridetable
    ParaNumbering, // \pn
    ListText, // \listtext, \pntext: a list item's label, shown with the item
    PictureCopy, // \nonshppict: the same picture in an older format
    ShapeInstruction, // \shpinst: a shape's properties, its picture among them
    ShapeText, // \shptxt: a text box's text, read as the body's where the shape is anchored
    Count // not a destination: how many there are
};

// What a picture is to the pictures around it: the one to show, or a copy
// of it in an older format, shown only where the preferred one cannot be.
enum class RtfPictureRole : quint8 { Only, Preferred, Alternative };

// How a group's text is read, apart from its formats.
struct RtfGroupReading
{
    RtfDestination destination = RtfDestination::Body;
    // Inside \upr: where its \ud alternative's text goes.
    RtfDestination unicodeAlternative = RtfDestination::Skip;
    int unicodeSkip = 1; // \uc: characters that stand in for each \u character
    // Inside \nesttableprops: row words there define the nested row; the
    // text some writers put there is shown.
    bool nestedTableProperties = false;
    RtfPictureRole pictureRole = RtfPictureRole::Only;
};

// Everything a group inherits from the group around it and gives back when
// it ends. A field belongs to the section it changes with.
struct RtfGroupState
{
    RtfCharFormat chr;
    RtfParaFormat para;
    RtfGroupReading reading;
};

// The group state at any depth of nesting. Opening a group costs a byte;
// a group that changes a section of the state keeps a copy of that section
// as it was, and gives it back when it closes. Memory grows with the groups
// and the words in the file, never more, and nothing recurses.
class RtfGroupStack
{
public:
    const RtfGroupState &State() const { return m_state; }
    // Open groups, the document's own included.
    qsizetype Depth() const { return qsizetype(m_changed.size()); }

    // For changing the current group's state.
    RtfCharFormat &Chr() { return Change(m_state.chr, m_savedChr, kChr); }
    RtfParaFormat &Para() { return Change(m_state.para, m_savedPara, kPara); }
    RtfGroupReading &Reading() { return Change(m_state.reading, m_savedReading, kReading); }

    void Open() { m_changed.push_back(0); }
    // Ends the innermost group: the state is again what it was when the group
    // opened. Does nothing when no group is open.
    void Close();

private:
    enum Section : quint8 { kChr = 1, kPara = 2, kReading = 4 };

    template <class T>
    T &Change(T &current, std::vector<T> &saved, Section section)
    {
        if (!m_changed.empty() && !(m_changed.back() & section)) {
            m_changed.back() |= section;
            saved.push_back(current);
        }
        return current;
    }
    template <class T>
    static void Restore(T &current, std::vector<T> &saved)
    {
        current = saved.back();
        saved.pop_back();
    }

    RtfGroupState m_state;
    std::vector<quint8> m_changed; // per open group: the sections it changed
    std::vector<RtfCharFormat> m_savedChr;
    std::vector<RtfParaFormat> m_savedPara;
    std::vector<RtfGroupReading> m_savedReading;
};
