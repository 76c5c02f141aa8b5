#pragma once

#include <QFont>

#include <functional>

class QPushButton;

// The controls have fixed sizes, made for the desktop's usual font. Where
// the desktop's font is larger, a caption would be cut off ("lear A" for
// "Clear All"): it is drawn in a smaller size of the same font instead, the
// largest that fits. Where it fits, the font stays as it is.

// `font`, or the largest smaller size of it for which `fits` holds; the
// smallest size tried is 4 points.
QFont FittedFont(const QFont &font, const std::function<bool(const QFont &)> &fits);

// Gives the button the font its caption fits inside it in, at its current
// size.
void FitCaption(QPushButton *button);
