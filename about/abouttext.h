#pragma once

#include <QStringList>

// The eight lines the about window shows, top to bottom.
QStringList AboutLines();
