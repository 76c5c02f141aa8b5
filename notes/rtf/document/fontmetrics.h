#pragma once

#include <QFont>

class QTextCharFormat;

// A font's metrics as its own OpenType tables give them, where Qt gives
// others.

// The distance between single-spaced lines that word processors use: the
// hhea table's ascender, descender and line gap, in pixels at the font's
// size exactly (Qt draws a point size at whole pixels: 11 pt at 96 dpi at
// 15 px, not 14.67). 0 where the font has no such tables.
qreal TypographicLineHeight(const QFont &font);

// Gives `format` the size `points`, its characters as far apart as at that
// size exactly: Qt draws them at whole pixels (11 pt 2.3 % wider than word
// processors, 10 pt 2.5 % narrower), so their advances are scaled back.
void SetPointSize(QTextCharFormat &format, qreal points);

// The height Qt gives a single-spaced line of `font`: its ascent, descent
// and leading, rounded up to a pixel.
qreal QtLineHeight(const QFont &font);
