#pragma once

#include "notes/rtf/document/rtfparagraphcheck.h"
#include "notes/rtf/document/rtfreadprofile.h"

#include <QByteArrayView>

class QTextDocument;

// True when the bytes start like an RTF document ("{\rtf").
bool LooksLikeRtf(QByteArrayView bytes);

// Replaces the document's whole content with the RTF in `bytes`. Broken or
// truncated input is read as far as it makes sense; it never throws, and
// memory stays bounded by the input's size. False when `check` stopped it,
// with the document built as far as that. With `profile`, what the read
// measures is added to it.
bool ReadRtf(QByteArrayView bytes, QTextDocument *document, const RtfParagraphCheck &check = {},
             RtfReadProfile *profile = nullptr);
