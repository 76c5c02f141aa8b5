#pragma once

#include "notes/encoding/codepage.h"
#include "notes/rtf/document/rtfformat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// The text of one run, in one character format, as it arrives: pieces with
// the same format are joined, and bytes are decoded a run at a time.
class RtfRunBuffer
{
public:
    const RtfCharFormat &Format() const { return m_format; }
    // The caller takes the run out (Take) before it changes the format.
    void SetFormat(const RtfCharFormat &chr) { m_format = chr; }
    // Each returns whether the run is long enough to be taken out now.
    bool AppendBytes(QByteArrayView bytes, int codePage);
    bool AppendText(QStringView text);
    void DecodePendingBytes();
    // The run's text, decoded and safe to insert, or none when it is empty;
    // the run is empty again once the caller calls Clear.
    const QString *Take();
    void Clear() { m_text.resize(0); }

private:
    CodePageDecoder m_decoder;
    QString m_text;
    QByteArray m_bytes;
    int m_codePage = 0;
    RtfCharFormat m_format;
};

// A run whose complex-script (Hebrew, Arabic) text is formatted apart, and
// that format.
bool HasComplexScriptFormat(const RtfCharFormat &chr);
RtfCharFormat ComplexScriptFormat(RtfCharFormat chr);
// Such a run's pieces: one for each script, the spaces and marks between
// letters going with the letters before them.
struct RtfScriptPiece
{
    qsizetype start;
    qsizetype length;
    bool complex;
};
std::vector<RtfScriptPiece> ScriptPieces(QStringView text);
