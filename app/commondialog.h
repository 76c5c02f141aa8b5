#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The file dialog of the notes' open and save commands. One object serves
// both; it remembers the name it last returned and opens there.
class CommonDialog : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Open, Save };

    // Asks the user for a file name, starting at `start`; nothing when the
    // user cancels. Tests put their own in place of the real dialog.
    using Picker = std::function<std::optional<QString>(Mode mode, const QString &start)>;

    explicit CommonDialog(QWidget *parent);

    // Show the dialog and wait for the user; true with FileName() set when
    // a file was chosen, false with FileName() unchanged when cancelled.
    bool ShowOpen();
    bool ShowSave();

    QString FileName() const { return fileName; }
    void setFileName(const QString &name) { fileName = name; }

    // Description and pattern pairs separated by '|', such as
    // "Note File(*.kst)|*.kst".
    void setFilter(const QString &text) { filter = text; }

    void setPicker(Picker picker);

    // Asks before a save replaces `name`, a formatted (RTF) file whose
    // formatting plain notes would lose. "Don't replace" is the default
    // answer; true only when the user chose to replace it. Tests put their
    // own in place of the real question.
    using Question = std::function<bool(const QString &name)>;
    bool ConfirmReplaceFormatted(const QString &name);
    void setQuestion(Question question);

private:
    bool show(Mode mode);
    std::optional<QString> askUser(Mode mode, const QString &start) const;
    bool askReplace(const QString &name) const;

    QString fileName;
    QString filter;
    Picker picker;
    Question question;
};

// "desc|pattern|desc|pattern" as the name filters of Qt's file dialog: each
// pattern in the parentheses Qt reads it from, ';' between patterns turned
// into the spaces Qt separates them by.
QStringList NameFiltersFrom(const QString &filter);
