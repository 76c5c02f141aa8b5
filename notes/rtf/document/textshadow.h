#pragma once

class QTextCharFormat;
class QTextFormat;

// Shadowed text (\shad) as a character format carries it: Qt draws no
// shadow, the notes box draws it under the text (app/shadowpainter.h).
void SetTextShadow(QTextCharFormat &format);
bool HasTextShadow(const QTextFormat &format);
