#include "rtfreader.h"

#include <QTextCursor>
#include <QTextDocument>

bool LooksLikeRtf(QByteArrayView bytes)
{
    return bytes.startsWith("{\\rtf");
}

void ReadRtf(QByteArrayView bytes, QTextDocument *document)
{
    Q_UNUSED(bytes);
    document->clear();
}
