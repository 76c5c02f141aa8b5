#include "rtfreader.h"

#include "rtfinterpreter.h"

#include <QTextCursor>
#include <QTextDocument>

bool LooksLikeRtf(QByteArrayView bytes)
{
    return bytes.startsWith("{\\rtf");
}

void ReadRtf(QByteArrayView bytes, QTextDocument *document)
{
    // Building a large document with undo on keeps a second copy of every
    // insertion; one edit block lets a view lay it out once at the end.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    {
        QTextCursor edit(document);
        edit.beginEditBlock();
        RtfInterpreter(bytes, document).Run();
        edit.endEditBlock();
    }
    document->setUndoRedoEnabled(undo);
}
