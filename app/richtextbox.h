#pragma once

#include "notes/notefile.h"

#include <QTextEdit>

// The notes box: the user edits formatted text; the program reads its plain
// text and loads files into it.
class RichTextBox : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    // The text as the user sees it: lines separated by CR LF and nothing
    // after the last; a table row is one line with its cells separated by
    // tabs, and a picture leaves no character behind.
    QString Text() const;

    // Replaces the whole content with the file `name`. File type 0 reads it
    // as rich text: RTF, or plain text when it is not RTF; any other type
    // reads plain text. When the file cannot be read, the box keeps exactly
    // what it had.
    FileResult LoadFile(const QString &name, int type);

private:
    void replaceDocument(QTextDocument *fresh);
};
