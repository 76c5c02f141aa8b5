#pragma once

#include <functional>

class QTextBlock;

// Looks at each paragraph outside tables as soon as it is finished; false
// stops the reading there.
using RtfParagraphCheck = std::function<bool(const QTextBlock &paragraph)>;
