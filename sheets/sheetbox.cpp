#include "sheets/sheetbox.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>

QFont SheetFont()
{
    constexpr qreal kPointSize = 9.75; // QFont(family, int) would make it 9
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(kPointSize);
    if (QFontInfo(font).fixedPitch())
        return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(kPointSize);
    return fixed;
}

QPlainTextEdit *SheetBox(QWidget *parent, const char *name)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(SheetFont());
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    return box;
}

QString SheetBoxText(const QPlainTextEdit *box)
{
    return box->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void SetSheetBoxText(QPlainTextEdit *box, const QString &text)
{
    // The box separates its lines by itself; a CR left in would show.
    box->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}
