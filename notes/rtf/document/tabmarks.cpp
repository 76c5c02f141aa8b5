#include "notes/rtf/document/tabmarks.h"

#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int kLeadersProperty = QTextFormat::UserProperty + 0x4B1;
constexpr int kBarsProperty = QTextFormat::UserProperty + 0x4B2;

} // namespace

void SetTabLeaders(QTextBlockFormat &format, const QList<TabLeaderStop> &stops)
{
    if (stops.isEmpty())
        return;
    QVariantList list;
    list.reserve(stops.size());
    for (const TabLeaderStop &stop : stops)
        list.append(QPointF(stop.position, qreal(stop.leader)));
    format.setProperty(kLeadersProperty, list);
}

void ClearTabLeaders(QTextBlockFormat &format)
{
    format.clearProperty(kLeadersProperty);
}

QList<TabLeaderStop> TabLeaders(const QTextBlockFormat &format)
{
    QList<TabLeaderStop> stops;
    if (!format.hasProperty(kLeadersProperty))
        return stops;
    const QVariantList list = format.property(kLeadersProperty).toList();
    for (const QVariant &item : list) {
        const QPointF stop = item.toPointF();
        stops.append({stop.x(), TabLeader(int(stop.y()))});
    }
    return stops;
}

void SetTabBars(QTextBlockFormat &format, const QList<qreal> &positions)
{
    if (positions.isEmpty())
        return;
    QVariantList list;
    list.reserve(positions.size());
    for (qreal position : positions)
        list.append(position);
    format.setProperty(kBarsProperty, list);
}

QList<qreal> TabBars(const QTextBlockFormat &format)
{
    QList<qreal> positions;
    const QVariantList list = format.property(kBarsProperty).toList();
    for (const QVariant &position : list)
        positions.append(position.toReal());
    return positions;
}

bool HasTabMarks(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.isBlockFormat()
            && (format.hasProperty(kLeadersProperty) || format.hasProperty(kBarsProperty));
    });
}
