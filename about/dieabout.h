#pragma once

#include <QStringList>
#include <QWidget>

// The about window: eight lines of text drawn straight onto the window.
class dieabout : public QWidget
{
    Q_OBJECT
public:
    explicit dieabout(QWidget *parent = nullptr);

    // The font the lines are drawn in: the window's, or a smaller size of it
    // in which all eight fit between the margins and within the window.
    QFont TextFont() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Activate();
    qreal Margin() const;

    QStringList drawn; // what the surface shows since the last Activate
};
