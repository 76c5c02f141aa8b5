#pragma once

#include <QMessageBox>

#include <memory>

// What is about to replace or end notes that were changed since they were
// last opened or saved.
enum class NotesLeaving { Closing, Opening };

// The question asked then: Save (the default), Don't save, or Cancel
// (Escape).
std::unique_ptr<QMessageBox> SaveBeforeClosingBox(QWidget *parent, NotesLeaving why = NotesLeaving::Closing);

// Shows that question and waits for the answer: Save, Discard or Cancel. A
// question left unanswered for `limitMs` milliseconds (0: no limit) counts
// as Cancel, so a session that ends never waits on it for ever.
QMessageBox::StandardButton AskSaveBeforeClosing(QWidget *parent, int limitMs,
                                                 NotesLeaving why = NotesLeaving::Closing);
