#pragma once

// Generated formatted RTF, as a word processor writes a long document: many
// runs, colour changes, \'hh and \uN characters, and a table row now and
// then. Shared by the benchmarks that load it.

#include <QByteArray>

inline QByteArray FormattedHeader()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
           "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}"
           "{\\f2\\fswiss\\fcharset204 Arial Cyr;}}"
           "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green120\\blue0;\\red0\\green0\\blue200;"
           "\\red120\\green120\\blue0;}\n";
}

// One paragraph of about 600 bytes with some forty format changes.
inline QByteArray FormattedParagraph(int number)
{
    QByteArray p = "\\pard\\li360\\sa120\\f0\\fs22 ";
    p += "Paragraph " + QByteArray::number(number) + ": the party reaches ";
    p += "{\\b the caf\\'e9 at the crossroads}, where {\\i Gr\\'fcnwald} waits. ";
    p += "\\cf1 Red text\\cf0 , \\cf2 green text\\cf0 , \\cf3 blue\\cf0  and \\cf4 olive\\cf0 . ";
    p += "{\\f2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2} and {\\f1\\fs28 Arial} with \\u8364? 12, ";
    p += "\\u8220?quoted\\u8221? {\\ul underlined}{\\strike gone} x\\super 2\\nosupersub , ";
    p += "{\\b\\i both} {\\cb4 highlighted} \\emdash  {\\b 1}{\\i 2}{\\b 3}{\\i 4}{\\b 5} ";
    p += "the dragon rolls {\\b 3d6} and gets {\\cf1\\b 17}.\\par\n";
    if (number % 40 == 39) {
        p += "\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000"
             "\\pard\\intbl Sword\\cell {\\b 1d8}\\cell 15 gp\\cell\\row\\pard\n";
    }
    return p;
}

// About `size` bytes of it.
inline QByteArray FormattedRtf(qsizetype size)
{
    QByteArray rtf = FormattedHeader();
    rtf.reserve(size + 1024);
    for (int number = 0; rtf.size() < size; ++number)
        rtf += FormattedParagraph(number);
    rtf += "}";
    return rtf;
}
