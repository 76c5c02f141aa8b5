#pragma once

class QTextCharFormat;
class QTextFormat;

// A double underline (\uldb) as a character format carries it: Qt draws one
// line of it, the notes box the second (app/underlinepainter.h).
void SetDoubleUnderline(QTextCharFormat &format);
// Whether `format` is a character format of text underlined twice.
bool HasDoubleUnderline(const QTextFormat &format);
