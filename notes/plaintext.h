#pragma once

#include <QByteArrayView>
#include <QString>

// The text of a file that is not RTF, such as a note file this program
// saved: UTF-16 after a UTF-16 byte order mark (either byte order), UTF-8
// where the bytes are valid UTF-8 (a leading byte order mark is dropped),
// otherwise Windows-1252, which every byte decodes in. CR LF, LF, a lone CR
// and U+2028 each end a line; lines come back separated by '\n'. One line
// break at the very end closes the last line rather than starting an empty
// one, so a note saved and opened again comes back as it was.
QString PlainTextFromBytes(QByteArrayView bytes);
