#include "sheets/kestrum2.h"

#include "app/twips.h"
#include "app/windowframe.h"
#include "sheets/ddroll.h"
#include "sheets/sheetbox.h"
#include "sheets/sheettext.h"

#include <QPlainTextEdit>
#include <QPushButton>

Kestrum2::Kestrum2(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Kestrum2"));
    DDsheet = SheetBox(this, "DDsheet");
    SetTwipsGeometry(DDsheet, QRect(240, 120, 1695, 1815));
    DDsheet->setAccessibleName(QStringLiteral("D&D scores"));

    Command1 = new QPushButton(QStringLiteral("Roll"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    SetTwipsGeometry(Command1, QRect(600, 2040, 855, 375));
    Command1->setAccessibleName(QStringLiteral("Roll D&D character"));
    connect(Command1, &QPushButton::clicked, this, &Kestrum2::Command1Click);

    setTabOrder(DDsheet, Command1);
    DDsheet->setFocus();
    ApplyFrame(this, {QStringLiteral("D&D Character"), QRect(1125, 1545, 2160, 2580), false, false});
}

void Kestrum2::Command1Click()
{
    SetSheetBoxText(DDsheet, SheetText(DDLines()));
}
