#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The Zarnith character sheet: its Roll button lists Str, Agility and Int.
class Kestrum3 : public QWidget
{
    Q_OBJECT
public:
    explicit Kestrum3(QWidget *parent = nullptr);

private slots:
    void Command1Click();

private:
    QPlainTextEdit *zarnithsheet = nullptr;
    QPushButton *Command1 = nullptr;
};
