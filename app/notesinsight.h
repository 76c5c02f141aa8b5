#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTextBlock>

#include <vector>

class QTextDocument;

// What the notes box shows as it paints, which the marks it draws itself
// (notemarks.h) are drawn from.

// A block of the notes in sight, and where its layout sits in the document
// (blockBoundingRect).
struct BlockInSight
{
    QTextBlock block;
    QPointF topLeft;
};

// The box's colours and selection, for marks that draw text themselves.
struct MarksLook
{
    QColor text; // of text without a colour of its own
    QColor base; // of the box, under text without shading
    QColor highlight;
    QColor highlightedText;
    int selectionStart = 0;
    int selectionEnd = 0;
};

// What the box shows as it paints: `shown` is the part of `document` in
// sight, in the document's coordinates.
struct NotesInSight
{
    const QTextDocument &document;
    QRectF shown;
    std::vector<BlockInSight> blocks;
    MarksLook look;
};
