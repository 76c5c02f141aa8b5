#pragma once

#include <QStringList>

// A sheet's text: its lines joined by CR LF, with no break after the last.
QString SheetText(const QStringList &lines);
