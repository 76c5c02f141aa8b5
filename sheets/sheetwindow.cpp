#include "sheets/sheetwindow.h"

#include "app/accessibility.h"
#include "app/fittedfont.h"
#include "app/twips.h"
#include "sheets/sheetbox.h"

#include <QPlainTextEdit>
#include <QPushButton>

SheetWindowControls BuildSheetWindow(QWidget *window, const SheetWindowLayout &layout)
{
    AnnounceWindow(window, QAccessible::Window);
    QPlainTextEdit *box = SheetBox(window, layout.boxName);
    SetTwipsGeometry(box, QRect(240, 120, 1695, 1815));
    box->setAccessibleName(layout.boxAccessibleName);

    auto *button = new QPushButton(QStringLiteral("Roll"), window);
    button->setObjectName(QStringLiteral("Command1"));
    SetTwipsGeometry(button, QRect(layout.buttonLeftTwips, 2040, 855, 375));
    FitCaption(button);
    button->setAccessibleName(layout.buttonAccessibleName);

    if (layout.focusOnButton) {
        QWidget::setTabOrder(button, box);
        button->setFocus();
    } else {
        QWidget::setTabOrder(box, button);
        box->setFocus();
    }
    ApplyFrame(window, layout.frame);
    return {box, button};
}
