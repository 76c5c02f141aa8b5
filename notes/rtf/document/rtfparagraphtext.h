#pragma once

#include "notes/rtf/document/rtfblockformats.h"
#include "notes/rtf/document/rtfcharformats.h"
#include "notes/rtf/document/rtfflowstate.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/rtflabelshift.h"
#include "notes/rtf/document/rtfreadprofile.h"
#include "notes/rtf/document/rtfrunbuffer.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QTextCursor;
class QTextDocument;
class RtfTablePlacement;

// The text of the paragraph being built, as the document sink receives it:
// pieces in one character format are collected into a run, which goes in
// at the cursor or into the open table's cell in one call. What the
// paragraph's text tells its layout (its fonts' tallest line, a picture, a
// tab, a list label's shift) is kept until the paragraph ends.
class RtfParagraphText
{
public:
    // With `profile`, the time spent inserting runs is added to it.
    RtfParagraphText(QTextDocument *document, QTextCursor &cursor, RtfCharFormats &formats,
                     RtfTablePlacement &tables, RtfReadProfile *profile);

    const RtfCharFormat &Format() const { return m_run.Format(); }
    // The pieces that follow are in `chr`: the run collected in another
    // format goes in first.
    void UseFormat(const RtfCharFormat &chr);
    void AppendBytes(QByteArrayView bytes, int codePage);
    void DecodePendingBytes() { m_run.DecodePendingBytes(); }
    void AppendText(QStringView text);
    // Inserts the run collected so far, where there is one.
    void Flush();

    // A list item's label comes between these (RtfDocumentSink::BeginLabel).
    void BeginLabel(int justify);
    void EndLabel();
    // A picture went into the paragraph's line.
    void PictureInserted() { m_building.hasPicture = true; }

    // What the paragraph ending now in `para` takes into its `layout`; the
    // next paragraph starts with none of it.
    void EndParagraph(const RtfParaFormat &para, RtfLaidOutParagraph &layout);
    // A float's paragraphs are built inside the one they are anchored in:
    // SetAside hands over what that one has so far and starts afresh, and
    // Resume takes it back when the float ends.
    RtfBuilding SetAside() { return TakeBuilding(); }
    void Resume(const RtfBuilding &building) { m_building = building; }

private:
    void InsertRun(const QString &text, const RtfCharFormat &chr);
    void InsertScripts(const QString &text, const RtfCharFormat &chr);
    void MeasureRun(QStringView text, const RtfCharFormat &chr);
    RtfBuilding TakeBuilding();

    QTextDocument *m_document;
    QTextCursor &m_cursor;
    RtfCharFormats &m_formats;
    RtfTablePlacement &m_tables;
    RtfReadProfile *m_profile;

    RtfRunBuffer m_run;
    RtfBuilding m_building;
    RtfLabelShift m_labelShift;
};
