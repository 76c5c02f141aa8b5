#pragma once

#include <QString>

// How reading or writing a file went; on failure `reason` says why in words
// fit to show the user.
struct FileResult
{
    bool ok = true;
    QString reason;
    bool cancelled = false; // by the user, who needs no word of it

    static FileResult Failed(const QString &why) { return {false, why}; }
    static FileResult Cancelled() { return {false, QString(), true}; }
};

// The system's words for an error number, such as "No space left on device".
QString SystemReason(int error);
