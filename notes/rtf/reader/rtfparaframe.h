#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfcontrolwords.h"

// A positioned frame's word (\absw, \posxr...) with its value in twips.
void ApplyFrameWord(RtfParaFrame &frame, RtfParaLength word, int value);
