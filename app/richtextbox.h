#pragma once

#include <QTextEdit>

// The notes box: the user edits formatted text; the program reads its plain
// text and loads files into it.
class RichTextBox : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    // The text as the user sees it, lines separated by CR LF.
    QString Text() const;
};
