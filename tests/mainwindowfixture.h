#pragma once

// The main window shown fresh for each test, with its notes box and file
// dialog, what it reports as errors, and a scratch folder for the files a
// test opens and saves. A test class derives from it after QObject, opens
// the window in init() and closes it in cleanup().

#include "app/commondialog.h"
#include "app/kestrum.h"
#include "app/richtextbox.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class MainWindowFixture
{
protected:
    // False when the window did not show or lacks its controls.
    bool openWindow()
    {
        window = new Kestrum;
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        notes = window->findChild<RichTextBox *>(QStringLiteral("notes"));
        dialog = window->findChild<CommonDialog *>(QStringLiteral("dialog1"));
        errors.clear();
        window->setErrorReport(
            [this](const QString &text, const QString &reason) { errors << text + u'\n' + reason; });
        dir = std::make_unique<QTemporaryDir>();
        return notes && dialog && dir->isValid();
    }
    void closeWindow() { delete window; }

    QString path(const QString &name) const { return dir->filePath(name); }

    QPointer<Kestrum> window;
    RichTextBox *notes = nullptr;
    CommonDialog *dialog = nullptr;
    QStringList errors; // what the window reported: each text, a line break, its reason
    std::unique_ptr<QTemporaryDir> dir;
};
