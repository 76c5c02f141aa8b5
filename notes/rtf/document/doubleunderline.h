#pragma once

class QTextCharFormat;
class QTextDocument;

// A double underline (\uldb) as a character format carries it: Qt draws one
// line of it, the notes box the second (app/underlinepainter.h).
void SetDoubleUnderline(QTextCharFormat &format);
bool HasDoubleUnderline(const QTextCharFormat &format);

// Whether any text of `document` is underlined twice: looked up in its
// formats, which Qt keeps once each.
bool HasDoubleUnderlines(const QTextDocument &document);
