#pragma once

#include <QStringList>
#include <QWidget>

// The about window: eight lines of text drawn straight onto the window.
class dieabout : public QWidget
{
    Q_OBJECT
public:
    explicit dieabout(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Activate();

    QStringList drawn; // what the surface shows since the last Activate
};
