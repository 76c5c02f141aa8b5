#include "sheets/sheettext.h"

QString SheetText(const QStringList &lines)
{
    return lines.join(QLatin1String("\r\n"));
}
