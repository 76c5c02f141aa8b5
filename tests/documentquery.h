#pragma once

// Small look-ups into a QTextDocument that the reader tests share.

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// A UTF-16 literal that may hold NUL characters.
template <size_t N>
QString S(const char16_t (&text)[N])
{
    return QString::fromUtf16(text, qsizetype(N - 1));
}

// The character format of the first character of `needle`.
inline QTextCharFormat FormatAt(QTextDocument &document, const QString &needle)
{
    const QTextCursor found = document.find(needle);
    if (found.isNull())
        return QTextCharFormat();
    QTextCursor cursor(&document);
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

// The format of the paragraph that holds `needle`.
inline QTextBlockFormat BlockFormatAt(QTextDocument &document, const QString &needle)
{
    const QTextCursor found = document.find(needle);
    return found.isNull() ? QTextBlockFormat() : found.block().blockFormat();
}
