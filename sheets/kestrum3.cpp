#include "sheets/kestrum3.h"

#include "sheets/sheetbox.h"
#include "sheets/sheettext.h"
#include "sheets/sheetwindow.h"
#include "sheets/zarnithroll.h"

#include <QPushButton>

Kestrum3::Kestrum3(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Kestrum3"));
    // Unlike the D&D sheet, this one opens with the focus on its button.
    const SheetWindowControls controls
        = BuildSheetWindow(this,
                           {"zarnithsheet",
                            QStringLiteral("Zarnith scores"),
                            QStringLiteral("Roll Zarnith character"),
                            720,
                            true,
                            {QStringLiteral("Zarnith"), QRect(3390, 1545, 2160, 2580), false, false}});
    zarnithsheet = controls.box;
    Command1 = controls.rollButton;
    connect(Command1, &QPushButton::clicked, this, &Kestrum3::Command1Click);
}

void Kestrum3::Command1Click()
{
    SetSheetBoxText(zarnithsheet, SheetText(ZarnithLines()));
}
