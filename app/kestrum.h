#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>

class CommonDialog;
class QComboBox;
class QLineEdit;
class QPushButton;
class RichTextBox;
class Kestrum2;
class Kestrum3;
class dieabout;

// The main window: five dice with their sum, the notes box and the menus.
class Kestrum : public QMainWindow
{
    Q_OBJECT
public:
    explicit Kestrum(QWidget *parent = nullptr);

private slots:
    void roll1Click();
    void roll2Click();
    void roll3Click();
    void roll4Click();
    void roll5Click();
    void sumallClick();
    void clearallClick();

    void loadnoteClick();
    void savenoteClick();
    void exitClick();
    void DDClick();
    void zarnithClick();
    void aboutClick();

private:
    void createDice();
    void createSum();
    void createNotes();
    void showFileError(const QString &what, const QString &name, const QString &reason);
    void createMenus();
    void rollDie(int column);

    std::array<QLineEdit *, 5> result {};
    std::array<QPushButton *, 5> roll {};
    std::array<QComboBox *, 5> die {};
    QPushButton *sumall = nullptr;
    QLineEdit *resultsum = nullptr;
    QPushButton *clearall = nullptr;
    RichTextBox *notes = nullptr;

    // The secondary windows, each open at most once; empty when closed.
    QPointer<Kestrum2> ddSheet;
    QPointer<Kestrum3> zarnithSheet;
    QPointer<dieabout> aboutWindow;
    CommonDialog *dialog1 = nullptr;
};
