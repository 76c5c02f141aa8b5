#pragma once

#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/rtflistlabel.h"
#include "notes/rtf/reader/destinations/rtflisttable.h"
#include "notes/rtf/reader/destinations/rtfnotes.h"
#include "notes/rtf/reader/destinations/rtfpicture.h"
#include "notes/rtf/reader/rtfgroupstate.h"
#include "notes/rtf/reader/rtfshapetext.h"

#include <QByteArrayView>
#include <QString>

// What waits for a paragraph's first content and comes before it: the mark
// of the note whose text is shown, a list item's label (the file's own or
// the list table's) and the spaces that start the item. Everything that
// reaches the text goes through BeforeContent first.
class RtfHeldContent
{
public:
    struct Parts
    {
        RtfDocumentSink &sink;
        const RtfGroupStack &groups;
        const RtfTables &tables;
        RtfListNumbering &numbering;
        RtfListLabel &label;
        RtfPictures &pictures;
        RtfNoteReader &notes;
        const RtfShapeText &shapeText;
        quint64 &shown; // pieces of content handed to the sink so far
    };
    explicit RtfHeldContent(const Parts &parts);

    void BeforeContent(const RtfParaFormat &para);
    // What was held, but the list table's label and the spaces.
    void ReleaseHeld(const RtfParaFormat &para);
    // Spaces that start a list item are held; true when `bytes` were.
    bool HoldLeadingSpaces(QByteArrayView bytes, const RtfGroupState &state);
    // A list item's own label (\listtext) begins: the spaces before it go.
    void DropLeadingSpaces() { m_held.leadingSpaces = 0; }
    void EndParagraphContent();
    // The text of a note begins: its mark comes first, unless the text has
    // a \chftn of its own for it.
    void HoldNoteMark(const QString &mark, bool ownMark);
    // A note's own \chftn, in its text: where its mark shows.
    void ShowNoteMark(const RtfCharFormat &chr, const RtfParaFormat &para);

private:
    void StartListLabel(const RtfParaFormat &para);
    char32_t ListLabelSymbol(const RtfParaFormat &para, char32_t code) const;

    struct Held
    {
        int leadingSpaces = 0; // held at the start of a list item
        RtfCharFormat leadingSpacesFormat;
        QString noteMark; // of the note whose text is being shown, until it is shown
        bool noteOwnMark = false;
    };

    Parts m_parts;
    Held m_held;
};
