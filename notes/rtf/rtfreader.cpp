#include "notes/rtf/rtfreader.h"

#include "notes/rtf/reader/rtfinterpreter.h"

#include <QTextDocument>

bool LooksLikeRtf(QByteArrayView bytes)
{
    return bytes.startsWith("{\\rtf");
}

bool ReadRtf(QByteArrayView bytes, QTextDocument *document, const RtfParagraphCheck &check,
             RtfReadProfile *profile)
{
    // With undo on, building a large document would keep a second copy of
    // every insertion on the undo stack.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    const bool whole = RtfInterpreter(bytes, document, check, profile).Run();
    document->setUndoRedoEnabled(undo);
    return whole;
}
