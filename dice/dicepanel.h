#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the dice panel shows, computed without any widget.

// The result box's text for a roll of a die whose side-count box shows
// `sides`; no text when the roll gives no result.
std::optional<QString> RollText(QStringView sides);

// The sum box's text for the five result boxes' texts: each box's leading
// number, an empty box counting 0, added in double precision.
QString SumText(const QStringList &results);
