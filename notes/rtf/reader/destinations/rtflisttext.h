#pragma once

#include "notes/rtf/reader/rtfdestination.h"

class RtfListLabel;

// \listtext and \pntext: a list item's bullet or number, as the file wrote
// it. Its text is shown, decoded as the body's is, but held in the label
// until the item's own content arrives. The paragraph words in it describe
// how to draw the label, not the item's paragraph or table cell, so they are
// taken here and dropped.
class RtfListTextReader : public RtfDestinationReader
{
public:
    RtfListTextReader(RtfListLabel &label, quint64 &shown);

    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    bool ShowsText() const override { return true; }
    void ShowBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr) override;
    void ShowText(QStringView text, const RtfCharFormat &chr) override;
    // Inside the label the file may open any group the body may.
    bool Admits(RtfDestination inner) const override;

private:
    RtfListLabel &m_label;
    quint64 &m_shown;
};
