#pragma once

#include <QByteArrayView>

// One lexical unit of an RTF stream. Views point into the tokenizer's input.
struct RtfToken
{
    enum class Kind {
        End,
        GroupOpen,
        GroupClose,
        ControlWord, // name, optional numeric parameter
        ControlSymbol, // backslash and one non-letter
        Text, // a run of literal bytes without CR or LF; may be empty
        HexByte, // \'hh
        Binary, // the payload of \binN
    };

    Kind kind = Kind::End;
    QByteArrayView bytes; // word name, text run or binary payload
    int parameter = 0;
    bool hasParameter = false;
    char symbol = 0;
    unsigned char hexValue = 0;
};

// The value of one hexadecimal digit, or -1 when `c` is none.
int HexValue(char c);

// Splits RTF bytes into tokens without interpreting them. Never reads past
// the end: a control word, \'h escape or \bin payload cut short by the end of
// the input yields what is there (or nothing), then End.
class RtfTokenizer
{
public:
    explicit RtfTokenizer(QByteArrayView input);

    RtfToken Next();
    // Where the token Next() returned last starts in the input; the input's
    // size once it has returned End.
    qsizetype TokenStart() const { return m_tokenStart; }
    // Where the next token starts, or the input's size.
    qsizetype Position() const { return m_pos; }

private:
    RtfToken ReadEscape();
    RtfToken ReadControlWord();
    RtfToken ReadHexByte();
    RtfToken ReadBinary(int length);
    RtfToken ReadText();

    QByteArrayView m_input;
    qsizetype m_pos = 0;
    qsizetype m_tokenStart = 0;
};
