#pragma once

#include <QObject>

// Prints how long the process took to paint its first window, and its peak
// memory then, and ends the program.
class FirstPaintProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool reported = false;
};
