#include "sheets/kestrum3.h"

#include "app/twips.h"
#include "app/windowframe.h"
#include "sheets/sheetbox.h"
#include "sheets/sheettext.h"
#include "sheets/zarnithroll.h"

#include <QPlainTextEdit>
#include <QPushButton>

Kestrum3::Kestrum3(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Kestrum3"));
    zarnithsheet = SheetBox(this, "zarnithsheet");
    SetTwipsGeometry(zarnithsheet, QRect(240, 120, 1695, 1815));
    zarnithsheet->setAccessibleName(QStringLiteral("Zarnith scores"));

    Command1 = new QPushButton(QStringLiteral("Roll"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    SetTwipsGeometry(Command1, QRect(720, 2040, 855, 375));
    Command1->setAccessibleName(QStringLiteral("Roll Zarnith character"));
    connect(Command1, &QPushButton::clicked, this, &Kestrum3::Command1Click);

    // Unlike the D&D sheet, this one opens with the focus on its button.
    setTabOrder(Command1, zarnithsheet);
    Command1->setFocus();
    ApplyFrame(this, {QStringLiteral("Zarnith"), QRect(3390, 1545, 2160, 2580), false, false});
}

void Kestrum3::Command1Click()
{
    SetSheetBoxText(zarnithsheet, SheetText(ZarnithLines()));
}
