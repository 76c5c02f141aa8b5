#include "sheets/kestrum2.h"

#include "sheets/ddroll.h"
#include "sheets/sheetbox.h"
#include "sheets/sheettext.h"
#include "sheets/sheetwindow.h"

#include <QPushButton>

Kestrum2::Kestrum2(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Kestrum2"));
    const SheetWindowControls controls
        = BuildSheetWindow(this,
                           {"DDsheet",
                            QStringLiteral("D&D scores"),
                            QStringLiteral("Roll D&D character"),
                            600,
                            false,
                            {QStringLiteral("D&D Character"), QRect(1125, 1545, 2160, 2580), false, false}});
    DDsheet = controls.box;
    Command1 = controls.rollButton;
    connect(Command1, &QPushButton::clicked, this, &Kestrum2::Command1Click);
}

void Kestrum2::Command1Click()
{
    SetSheetBoxText(DDsheet, SheetText(DDLines()));
}
