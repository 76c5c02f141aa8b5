#pragma once

#include <QStringView>
#include <optional>

// Numbers read from what the user sees, the same in every locale: "." is the
// decimal point and there is no digit grouping.

// The whole text, with spaces around it allowed, as a finite number.
std::optional<double> WholeNumber(QStringView text);

// The number at the start of the text (after spaces); 0 when there is none.
double LeadingNumber(QStringView text);
