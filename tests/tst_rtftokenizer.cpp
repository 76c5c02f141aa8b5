/*
 * Checks how RtfTokenizer cuts RTF bytes into tokens. The table's rows pair an input with its
 * expected tokens as one line of text; Tokens() drives a fresh tokenizer up to End and Describe()
 * turns each token into its part of that line, so a mismatch can be read directly. A separate test
 * covers what the text form leaves out, the byte positions at which tokens start.
 */
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/reader/rtftokenizer.h"

#include <QtTest>

namespace {

// One token as a short text: { and }, \name or \name=N for a word, \c for a
// symbol, 'hh for a hex byte, "..." for text and bin"..." for a payload.
QByteArray Describe(const RtfToken &token)
{
    using Kind = RtfToken::Kind;
    switch (token.kind) {
    case Kind::GroupOpen:
        return "{";
    case Kind::GroupClose:
        return "}";
    case Kind::ControlWord:
        // The parameter is shown only when the token says it has one, so \b and \b0 stay distinct:
        // \b against \b=0.
        return '\\' + token.bytes.toByteArray()
            + (token.hasParameter ? '=' + QByteArray::number(token.parameter) : QByteArray());
    case Kind::ControlSymbol:
        return QByteArray("\\") + token.symbol;
    case Kind::HexByte:
        // toHex() writes lower-case digits, so the input \'C4 is expected as 'c4.
        return '\'' + QByteArray(1, char(token.hexValue)).toHex();
    case Kind::Text:
        return '"' + token.bytes.toByteArray() + '"';
    case Kind::Binary:
        return "bin\"" + token.bytes.toByteArray() + '"';
    case Kind::End:
        break;
    }
    return {};
}

// Every token of `input` up to End, apart by spaces; a bound on their count
// keeps a tokenizer that stops moving from hanging the test.
QByteArray Tokens(const QByteArray &input)
{
    RtfTokenizer tokenizer(input);
    QByteArrayList tokens;
    // A token other than End is expected to use up at least one byte, so n bytes need at most n +
    // 1 calls: {{}} gives four tokens and End on the fifth. Empty input still gets the one call it
    // needs.
    for (qsizetype bound = input.size() + 1; bound > 0; --bound) {
        const RtfToken token = tokenizer.Next();
        if (token.kind == RtfToken::Kind::End)
            return tokens.join(' ');
        tokens << Describe(token);
    }
    return "no End after " + tokens.join(' ');
}

} // namespace

class tst_RtfTokenizer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with tokens() by the _data suffix; renaming one alone would break the
    // link.
    void tokens_data();
    void tokens();
    void tokenStartsAtItsFirstByte();
};

void tst_RtfTokenizer::tokens_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("groups open and close, nested") << QByteArray("{{}}") << QByteArray("{ { } }");
    QTest::newRow("an empty input gives End at once") << QByteArray() << QByteArray();

    QTest::newRow("a word without a parameter") << QByteArray("\\b") << QByteArray("\\b");
    QTest::newRow("a word with a parameter") << QByteArray("\\fs24") << QByteArray("\\fs=24");
    QTest::newRow("a word ends at the next backslash") << QByteArray("\\b\\i0") << QByteArray("\\b \\i=0");
    QTest::newRow("one space after a word is its end, not text")
        << QByteArray("\\b  bold") << QByteArray("\\b \" bold\"");
    QTest::newRow("a parameter ends at a non-digit") << QByteArray("\\fs24x") << QByteArray("\\fs=24 \"x\"");
    QTest::newRow("a negative parameter") << QByteArray("\\li-360") << QByteArray("\\li=-360");
    QTest::newRow("a minus without a digit is text") << QByteArray("\\li-x") << QByteArray("\\li \"-x\"");
    QTest::newRow("the largest int is kept") << QByteArray("\\fs2147483647") << QByteArray("\\fs=2147483647");
    QTest::newRow("a parameter past int's range is clamped")
        << QByteArray("\\fs99999999999999999999 x") << QByteArray("\\fs=2147483647 \"x\"");
    // The limit applies to the digits without their sign, so the lowest int itself is not reached:
    // -2147483648 becomes -2147483647.
    QTest::newRow("a negative one too") << QByteArray("\\li-2147483648") << QByteArray("\\li=-2147483647");
    QTest::newRow("letters only: digits are the parameter")
        << QByteArray("\\u8364?") << QByteArray("\\u=8364 \"?\"");
    const QByteArray longest(RtfLimit::kMaxWordLength, 'a');
    QTest::newRow("the longest word keeps its name") << "\\" + longest + "5"
                                                     << "\\" + longest + "=5";
    // One letter over the limit empties the name, yet 5 is still read as the parameter and the
    // space still ends the word.
    QTest::newRow("an over-long word loses its name, not its parameter or what follows")
        << "\\" + longest + "a5 x" << QByteArray("\\=5 \"x\"");

    QTest::newRow("control symbols") << QByteArray("\\~\\-\\_\\{\\}\\\\\\*\\|\\:")
                                     << QByteArray("\\~ \\- \\_ \\{ \\} \\\\ \\* \\| \\:");
    // After the backslash, \r\n counts as one break and gives a single \par.
    QTest::newRow("a backslash before a line break is a paragraph's end")
        << QByteArray("a\\\r\nb\\\nc") << QByteArray("\"a\" \\par \"b\" \\par \"c\"");
    QTest::newRow("a backslash at the end is nothing") << QByteArray("a\\") << QByteArray("\"a\"");

    QTest::newRow("hex bytes, either case") << QByteArray("\\'e9\\'C4x") << QByteArray("'e9 'c4 \"x\"");
    // The failed escape leaves an empty text token, and z and q stay in the input as text.
    QTest::newRow("a hex escape without digits stands for nothing")
        << QByteArray("\\'zq") << QByteArray("\"\" \"zq\"");
    // Here the lone digit e is used up with the escape and does not come back as text.
    QTest::newRow("one with a single digit too") << QByteArray("\\'e\\b") << QByteArray("\"\" \\b");
    QTest::newRow("a hex escape cut short by the end") << QByteArray("\\'e") << QByteArray("\"\"");

    // The space ends the word and is not counted; the five bytes are a, {, \, } and b, which
    // leaves c as text.
    QTest::newRow("a \\bin payload is bytes, braces and backslashes included")
        << QByteArray("\\bin5 a{\\}bc") << QByteArray("bin\"a{\\}b\" \"c\"");
    QTest::newRow("a \\bin payload longer than the rest of the input is cut there")
        << QByteArray("\\bin100 abc") << QByteArray("bin\"abc\"");
    QTest::newRow("\\bin0 and a negative \\bin are words")
        << QByteArray("\\bin0 a\\bin-3 b") << QByteArray("\\bin=0 \"a\" \\bin=-3 \"b\"");

    QTest::newRow("text stops at braces, backslashes and line breaks")
        << QByteArray("ab\r\ncd{e}f\\b") << QByteArray("\"ab\" \"cd\" { \"e\" } \"f\" \\b");
    QTest::newRow("line breaks alone are no tokens") << QByteArray("\r\n\n\r") << QByteArray();
    QTest::newRow("text bytes are kept as they are")
        << QByteArray("caf\xe9\t\x01 x", 8) << QByteArray("\"caf\xe9\t\x01 x\"", 10);
    // The explicit lengths are needed because a QByteArray built from a plain C string would stop
    // at the NUL.
    QTest::newRow("a NUL byte is text") << QByteArray("a\0b", 3) << QByteArray("\"a\0b\"", 5);
}

void tst_RtfTokenizer::tokens()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(Tokens(input), expected);
}

// The notes' reader cuts a note's bytes out by where its tokens start.
void tst_RtfTokenizer::tokenStartsAtItsFirstByte()
{
    // The space at 4 belongs to \b1 and the line break at 7 and 8 makes no token, so x starts at 5
    // and the hex byte at 9. The payload's token starts at its backslash, 13, not at its data, 19.
    const QByteArray input = "{\\b1 x}\r\n\\'41\\bin2 ab";
    RtfTokenizer tokenizer(input);
    QList<qsizetype> starts;
    // Next() runs first, so TokenStart() refers to the token just read; the size check stops a
    // tokenizer that never reaches End.
    while (tokenizer.Next().kind != RtfToken::Kind::End && starts.size() <= input.size())
        starts << tokenizer.TokenStart();
    QCOMPARE(starts, (QList<qsizetype> {0, 1, 5, 6, 9, 13}));
    // At End both positions stand just past the last byte, 21 here.
    QCOMPARE(tokenizer.TokenStart(), input.size());
    QCOMPARE(tokenizer.Position(), input.size());
}

QTEST_GUILESS_MAIN(tst_RtfTokenizer)
#include "tst_rtftokenizer.moc"
