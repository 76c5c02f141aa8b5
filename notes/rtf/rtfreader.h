#pragma once

#include <QByteArrayView>

class QTextDocument;

// True when the bytes start like an RTF document ("{\rtf").
bool LooksLikeRtf(QByteArrayView bytes);

// Replaces the document's whole content with the RTF in `bytes`. Broken or
// truncated input is read as far as it makes sense; it never throws, and
// memory stays bounded by the input's size.
void ReadRtf(QByteArrayView bytes, QTextDocument *document);
