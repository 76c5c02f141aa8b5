#pragma once

#include <QString>

class QTextDocument;

// The notes' text as the user sees it: lines separated by CR LF and nothing
// after the last; a table row is one line with its cells separated by tabs,
// and a picture leaves no character behind.
QString NotesText(const QTextDocument &notes);
