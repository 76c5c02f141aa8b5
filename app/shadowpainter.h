#pragma once

#include <QColor>
#include <QPointF>

class QPainter;
class QTextBlock;

// How the notes box draws shadowed text's shadow (notes/rtf/document/
// textshadow.h): its glyphs again, a little below and to the right, in
// grey, before Qt draws the text over them.
void PaintTextShadows(QPainter &painter, const QTextBlock &block, QPointF topLeft, const QColor &textColour);
