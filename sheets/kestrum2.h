#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The D&D character sheet: its Roll button lists six ability scores.
class Kestrum2 : public QWidget
{
    Q_OBJECT
public:
    explicit Kestrum2(QWidget *parent = nullptr);

private slots:
    void Command1Click();

private:
    QPlainTextEdit *DDsheet = nullptr;
    QPushButton *Command1 = nullptr;
};
