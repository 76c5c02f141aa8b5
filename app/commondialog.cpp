#include "app/commondialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QWidget>

namespace {

// Qt's file dialog keeps its history, last folder and view state in the
// user's Qt settings and writes them when it is destroyed; the program
// keeps nothing between runs. The program has no settings of its own, so
// its user settings are pointed where no file can ever be created: the
// null device is no folder, whatever the user's privileges.
void KeepNoDialogHistory()
{
    static const bool once = [] {
        const QString nowhere = QStringLiteral("/dev/null");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    Q_UNUSED(once);
}

// Qt's own dialog, which takes a pattern such as *.rtf or * typed into the
// file-name field and entered (folder first or not) as desktop file dialogs
// do: it lists the files the pattern matches, beside the dialog's own
// filters. File > open lists note files, and RTF files are found this way;
// Qt's dialog would answer that no file has that name.
class PatternFileDialog : public QFileDialog
{
public:
    PatternFileDialog(QWidget *parent, const QStringList &filters)
        : QFileDialog(parent)
        , filters(filters)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setNameFilters(filters);
    }

    void accept() override
    {
        auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString typed = name ? name->text().trimmed() : QString();
        const QString pattern = typed.section(u'/', -1);
        if (!pattern.contains(u'*') && !pattern.contains(u'?')) {
            QFileDialog::accept();
            return;
        }
        const QString folder = typed.left(typed.size() - pattern.size());
        if (!folder.isEmpty())
            setDirectory(QDir(directory()).absoluteFilePath(folder));
        // Described by itself, as the dialog shows descriptions only.
        const QString typedFilter = pattern + QStringLiteral(" (") + pattern + u')';
        setNameFilters(filters + QStringList {typedFilter});
        selectNameFilter(typedFilter);
        name->setText(pattern);
        name->selectAll();
    }

private:
    QStringList filters;
};

} // namespace

QStringList NameFiltersFrom(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
        QString patterns = parts[k + 1];
        patterns.replace(u';', u' ');
        filters << parts[k] + QStringLiteral(" (") + patterns.simplified() + u')';
    }
    return filters;
}

CommonDialog::CommonDialog(QWidget *parent)
    : QObject(parent)
{
    KeepNoDialogHistory();
}

bool CommonDialog::ShowOpen()
{
    return show(Mode::Open);
}

bool CommonDialog::ShowSave()
{
    return show(Mode::Save);
}

void CommonDialog::setPicker(Picker replacement)
{
    picker = std::move(replacement);
}

bool CommonDialog::show(Mode mode)
{
    const std::optional<QString> chosen = picker ? picker(mode, fileName) : askUser(mode, fileName);
    if (!chosen || chosen->isEmpty())
        return false;
    fileName = *chosen;
    return true;
}

std::optional<QString> CommonDialog::askUser(Mode mode, const QString &start) const
{
    // Qt's own dialog, never the desktop's: a desktop dialog (GTK's) keeps
    // its own history between runs.
    PatternFileDialog dialog(qobject_cast<QWidget *>(parent()), NameFiltersFrom(filter));
    // The save dialog replaces an existing file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Each entry reads as its description alone, as given.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (mode == Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void CommonDialog::setQuestion(Question replacement)
{
    question = std::move(replacement);
}

bool CommonDialog::ConfirmReplaceFormatted(const QString &name)
{
    return question ? question(name) : askReplace(name);
}

bool CommonDialog::askReplace(const QString &name) const
{
    auto *owner = qobject_cast<QWidget *>(parent());
    QMessageBox box(QMessageBox::Warning, owner ? owner->windowTitle() : QString(),
                    tr("%1 holds formatted text. Replace it with the notes?")
                        .arg(QDir::toNativeSeparators(QFileInfo(name).fileName())),
                    QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("replaceformatted"));
    box.setInformativeText(
        tr("The notes are saved as plain text: the file's formatting and pictures would be "
           "lost."));
    QPushButton *replace = box.addButton(tr("&Replace"), QMessageBox::DestructiveRole);
    QPushButton *keep = box.addButton(tr("&Don't replace"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == replace;
}
