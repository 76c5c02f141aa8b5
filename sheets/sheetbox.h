#pragma once

#include <QString>

class QFont;
class QPlainTextEdit;
class QWidget;

// The monospaced, editable, multi-line box a character sheet lists its scores
// in: no scroll bars, and Tab moves on to the next control.
QPlainTextEdit *SheetBox(QWidget *parent, const char *name);

// "Courier" at 9.75 pt, or the system's fixed-pitch font at that size where
// no Courier (or a look-alike) is installed, so the columns still line up.
QFont SheetFont();

// The box's text with lines separated by CR LF, and the other way round.
QString SheetBoxText(const QPlainTextEdit *box);
void SetSheetBoxText(QPlainTextEdit *box, const QString &text);
