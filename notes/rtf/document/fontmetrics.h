#pragma once

#include <QFont>

// A font's metrics as its own OpenType tables give them, where Qt gives
// others.

// The distance between single-spaced lines that word processors use: the
// hhea table's ascender, descender and line gap, in pixels at the font's
// size. 0 where the font has no such tables.
qreal TypographicLineHeight(const QFont &font);

// The height Qt gives a single-spaced line of `font`: its ascent, descent
// and leading, rounded up to a pixel.
qreal QtLineHeight(const QFont &font);
