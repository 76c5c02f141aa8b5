#include "notes/rtf/rtfreader.h"

#include "notes/rtf/reader/rtfinterpreter.h"

#include <QTextDocument>

bool LooksLikeRtf(QByteArrayView bytes)
{
    return bytes.startsWith("{\\rtf");
}

void ReadRtf(QByteArrayView bytes, QTextDocument *document)
{
    // With undo on, building a large document would keep a second copy of
    // every insertion on the undo stack.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    RtfInterpreter(bytes, document).Run();
    document->setUndoRedoEnabled(undo);
}
