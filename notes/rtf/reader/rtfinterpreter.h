#pragma once

#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/rtflistlabel.h"
#include "notes/rtf/document/rtfparagraphcheck.h"
#include "notes/rtf/reader/destinations/rtfcolourtable.h"
#include "notes/rtf/reader/destinations/rtffield.h"
#include "notes/rtf/reader/destinations/rtffonttable.h"
#include "notes/rtf/reader/destinations/rtflisttable.h"
#include "notes/rtf/reader/destinations/rtflisttext.h"
#include "notes/rtf/reader/destinations/rtfnotes.h"
#include "notes/rtf/reader/destinations/rtfpicture.h"
#include "notes/rtf/reader/destinations/rtfstylesheet.h"
#include "notes/rtf/reader/rtfcontrolwords.h"
#include "notes/rtf/reader/rtfdestination.h"
#include "notes/rtf/reader/rtfdestinationreaders.h"
#include "notes/rtf/reader/rtfformatwords.h"
#include "notes/rtf/reader/rtfgroupstate.h"
#include "notes/rtf/reader/rtfheldcontent.h"
#include "notes/rtf/reader/rtfshapetext.h"
#include "notes/rtf/reader/rtftablewords.h"
#include "notes/rtf/reader/rtftextinput.h"
#include "notes/rtf/reader/rtftokenizer.h"

#include <optional>

class QTextDocument;

// Walks the tokens of an RTF document with a stack of group states (no
// recursion, however deep the groups nest) and hands the text with its
// formats to the sink. The groups of a destination such as the font table go
// to that destination's reader instead.
class RtfInterpreter
{
public:
    RtfInterpreter(QByteArrayView input, QTextDocument *document, const RtfParagraphCheck &check = {},
                   RtfReadProfile *profile = nullptr);
    // False when the paragraph check stopped the reading.
    bool Run();

private:
    bool Handle(RtfToken token);
    bool SkipFallback(RtfToken &token);
    void OpenGroup();
    bool CloseGroup();
    void PopGroup();

    void HandleWord(const RtfToken &token, bool starred);
    void StartDestination(RtfDestination destination);
    void HandleCodePage(int codePage, int value);
    bool HandleReadingWord(const RtfWordInfo &word, int value);
    void HandleContentWord(const RtfWordInfo &word, int value, bool hasValue);
    void HandleNoteWord(const RtfWordInfo &word, int value);
    void HandleSymbol(char symbol);
    void ShowNotes(const RtfParaFormat &bodyEnd);
    void ShowNote(const RtfNoteText &note);

    QByteArrayView m_input;
    RtfTokenizer m_tokens;
    RtfTables m_tables;
    RtfDocumentSink m_sink;
    RtfGroupStack m_groups;
    RtfDestinationReaders m_readers {m_groups};
    // What a token leaves for the tokens after it: the characters that stand
    // in for a \u character, still to be dropped, and a \* before a word.
    // A group's start and end, and a note's text, start afresh.
    struct TokenCarry
    {
        int fallbackToSkip = 0;
        bool starPending = false;
    };
    TokenCarry m_carry;
    quint64 m_shown = 0; // pieces of content handed to the sink so far
    RtfShapeText m_shapeText {m_sink, m_groups};
    RtfListLabel m_label;

    RtfFontTableReader m_fontTable {m_tables, m_sink};
    RtfColourTableReader m_colourTable {m_tables, m_sink};
    RtfPictures m_pictures {m_sink, [this](const RtfParaFormat &para) { m_held.BeforeContent(para); }};
    RtfPictureReader m_picture {m_pictures};
    RtfPictureCopyReader m_pictureCopy;
    RtfShapeReader m_shape {m_pictures};
    RtfNoteReader m_notes {m_sink, m_tokens};
    RtfFieldReader m_fields;
    RtfStyleSheet m_styles;
    RtfFormatWords m_format {m_groups, m_styles, m_shapeText};
    RtfStyleSheetReader m_styleSheet {
        m_styles, m_groups, [this](RtfCharFormat &chr, RtfParaFormat &para, const RtfStyleWord &word) {
            m_format.ApplyStyleWord(chr, para, word);
        }};
    RtfLists m_lists;
    RtfListNumbering m_numbering {m_lists};
    RtfListTableReader m_listTable {m_lists, m_tables, m_groups};
    RtfParaNumberingReader m_paraNumbering {m_numbering, m_tables, m_groups};
    RtfListTextReader m_listText {m_label, m_shown};
    RtfHeldContent m_held {
        {m_sink, m_groups, m_tables, m_numbering, m_label, m_pictures, m_notes, m_shapeText, m_shown}};
    RtfTableWords m_tableWords {m_sink, m_groups, m_held, m_shapeText, m_format};
    RtfTextInput m_text {{m_sink, m_groups, m_tables, m_readers, m_held, m_shown}};
};
