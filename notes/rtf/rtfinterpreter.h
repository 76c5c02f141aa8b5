#pragma once

#include "notes/rtf/rtfcontrolwords.h"
#include "notes/rtf/rtfdocumentsink.h"
#include "notes/rtf/rtfformat.h"
#include "notes/rtf/rtftokenizer.h"

#include <QByteArray>

#include <vector>

class QTextDocument;

// Walks the tokens of an RTF document with an explicit stack of group
// states (no recursion, however deep the groups nest) and hands the text
// with its formats to the sink.
class RtfInterpreter
{
public:
    // Groups nested deeper than this share the state of the deepest one.
    static constexpr int kMaxDepth = 1024;

    RtfInterpreter(QByteArrayView input, QTextDocument *document);
    void Run();

private:
    enum class Destination : quint8 { Body, Skip, FontTable, ColourTable, Picture };

    struct GroupState
    {
        RtfCharFormat chr;
        RtfParaFormat para;
        int unicodeSkip = 1;
        Destination destination = Destination::Body;
        // Inside \upr: where its \ud alternative's text goes.
        Destination unicodeAlternative = Destination::Skip;
        // A list item's bullet or number: the paragraph words in it describe
        // how to draw the bullet, not the item's paragraph or table cell.
        bool listText = false;
    };

    struct Picture
    {
        enum class Kind : quint8 { Unknown, Png, Jpeg, Unsupported };
        Kind kind = Kind::Unknown;
        int width = 0;
        int height = 0;
        int goalWidth = 0;
        int goalHeight = 0;
        int scaleX = 100;
        int scaleY = 100;
        int pendingNibble = -1;
        QByteArray data;
    };

    GroupState &Top() { return m_stack.back(); }
    bool Handle(RtfToken token);
    bool SkipFallback(RtfToken &token);
    void OpenGroup();
    bool CloseGroup();
    void PopGroup();

    void HandleWord(const RtfToken &token, bool starred);
    bool HandleDestinationWord(RtfWord word);
    bool HandleDocumentWord(RtfWord word, int value, bool hasValue);
    bool HandleTableWord(RtfWord word, int value, bool hasValue);
    bool HandleCharWord(RtfWord word, int value, bool hasValue);
    bool HandleParaWord(RtfWord word, int value, bool hasValue);
    bool HandleBodyWord(const RtfWordInfo &info, int value);
    bool HandlePictureWord(RtfWord word, int value);
    void HandleSymbol(char symbol);
    void HandleText(QByteArrayView bytes);
    void HandleUnicode(int value);
    void AppendCharacter(char16_t character);

    void StartFont(int id);
    void AppendFontName(QByteArrayView bytes);
    void CommitFont();
    void AppendColourText(QByteArrayView bytes);
    void CommitColour();
    void AppendPictureHex(QByteArrayView bytes);
    void FinishPicture();

    RtfTokenizer m_tokens;
    RtfTables m_tables;
    RtfDocumentSink m_sink;
    std::vector<GroupState> m_stack;
    int m_overflowDepth = 0;
    int m_fallbackToSkip = 0;
    bool m_starPending = false;

    bool m_fontOpen = false;
    int m_fontId = 0;
    RtfFont m_font;
    QByteArray m_fontName;

    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colourGiven = false;

    Picture m_picture;
};
