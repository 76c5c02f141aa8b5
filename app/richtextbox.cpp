#include "richtextbox.h"

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
{
}

QString RichTextBox::Text() const
{
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}
