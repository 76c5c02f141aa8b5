#include "app/closequestion.h"

#include <QPushButton>
#include <QTimer>

std::unique_ptr<QMessageBox> SaveBeforeClosingBox(QWidget *parent, NotesLeaving why)
{
    const QString question = why == NotesLeaving::Opening
        ? QMessageBox::tr("Save the notes before opening another file?")
        : QMessageBox::tr("Save the notes before closing?");
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Warning, parent ? parent->windowTitle() : QString(), question,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box->setObjectName(QStringLiteral("savebeforeclosing"));
    box->setInformativeText(QMessageBox::tr("The notes have changed since they were last opened or saved."));
    box->button(QMessageBox::Save)->setText(QMessageBox::tr("&Save"));
    box->button(QMessageBox::Discard)->setText(QMessageBox::tr("&Don't save"));
    box->button(QMessageBox::Cancel)->setText(QMessageBox::tr("&Cancel"));
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

QMessageBox::StandardButton AskSaveBeforeClosing(QWidget *parent, int limitMs, NotesLeaving why)
{
    const std::unique_ptr<QMessageBox> box = SaveBeforeClosingBox(parent, why);
    if (limitMs > 0) {
        QMessageBox *shown = box.get();
        QTimer::singleShot(limitMs, shown, [shown] { shown->button(QMessageBox::Cancel)->click(); });
    }
    box->exec();
    return box->standardButton(box->clickedButton());
}
