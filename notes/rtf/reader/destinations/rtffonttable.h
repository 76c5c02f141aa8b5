#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfdestination.h"

#include <QByteArray>
#include <QSet>
#include <QString>

class RtfDocumentSink;

// The family a font name stands for: "Times New Roman CE", "Arial Cyr" and
// the like name one character set of a font that systems today install whole.
QString BaseFontFamily(const QString &name);

// \fonttbl: entries "\fN <family, charset, code page> name;", each in a group
// of its own or one after another; an entry also ends with its group. The
// name in {\*\falt} is used where the first is not installed.
class RtfFontTableReader : public RtfDestinationReader
{
public:
    RtfFontTableReader(RtfTables &tables, RtfDocumentSink &sink);

    void Open() override;
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Text(QByteArrayView bytes) override;
    // Font names keep the spelling of their code page.
    bool Unicode(char16_t character) override;
    void GroupClosed() override;
    void Close(const RtfGroupState &outer) override;

private:
    void Start(int id);
    void Commit();

    RtfTables &m_tables;
    RtfDocumentSink &m_sink;
    bool m_open = false;
    int m_id = 0;
    RtfFont m_font;
    int m_charsetCodePage = 0; // \fcharset's; \cpg wins over it
    int m_explicitCodePage = 0;
    QByteArray m_name;
    QByteArray m_alternative;
    bool m_inAlternative = false;
    QSet<QString> m_families; // the distinct families given so far
};
