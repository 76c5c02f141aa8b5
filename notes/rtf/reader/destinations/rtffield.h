#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfdestination.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// What a SYMBOL field ("SYMBOL 183 \f "Symbol" \s 10") draws: a character
// code, in the font the field names or else in the text's own.
struct RtfSymbolField
{
    enum class Encoding : quint8 { Ansi, ShiftJis, Unicode };
    int code = 0;
    Encoding encoding = Encoding::Ansi;
    QString font; // empty: the font around the field
};

std::optional<RtfSymbolField> ParseSymbolField(QByteArrayView instruction);

// The character the field shows in `font` (null: a font the table lacks,
// known by the field's name for it alone).
char32_t SymbolFieldCharacter(const RtfSymbolField &field, const RtfFont *font, int documentCodePage);

// The fields open around the text: {\field{\*\fldinst ...}{\fldrslt ...}}.
// A field shows its result; a SYMBOL field whose result is empty shows its
// character instead. Nested fields each have their own entry; the
// instruction's text goes to this reader.
class RtfFieldReader : public RtfDestinationReader
{
public:
    // \field in a group at `depth`; `shown` counts what the text showed so far.
    void Start(qsizetype depth, quint64 shown);
    // The group at `depth` closed: the symbol to show if it ended a SYMBOL
    // field whose result showed nothing.
    std::optional<RtfSymbolField> GroupEnded(qsizetype depth, quint64 shown);
    // \fldrslt in a group at `depth`: the field ends with that group, also
    // where \field has no group of its own.
    void ResultStarted(qsizetype depth);

    void Open() override;
    // The instruction's words are its own, also those of a field inside it.
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Text(QByteArrayView bytes) override;
    void Close(const RtfGroupState &outer) override;

private:
    struct Field
    {
        qsizetype depth;
        quint64 shownAtStart;
        qsizetype resultDepth = 0; // of its \fldrslt group, once that opens
        std::optional<RtfSymbolField> symbol;
    };

    std::vector<Field> m_fields;
    QByteArray m_instruction;
};
