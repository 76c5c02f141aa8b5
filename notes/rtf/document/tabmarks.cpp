#include "notes/rtf/document/tabmarks.h"

#include "notes/rtf/document/formatproperty.h"

void SetTabLeaders(QTextBlockFormat &format, const QList<TabLeaderStop> &stops)
{
    if (stops.isEmpty())
        return;
    QVariantList list;
    list.reserve(stops.size());
    for (const TabLeaderStop &stop : stops)
        list.append(QPointF(stop.position, qreal(stop.leader)));
    format.setProperty(FormatProperty::kTabLeaders, list);
}

void ClearTabLeaders(QTextBlockFormat &format)
{
    format.clearProperty(FormatProperty::kTabLeaders);
}

QList<TabLeaderStop> TabLeaders(const QTextBlockFormat &format)
{
    QList<TabLeaderStop> stops;
    if (!format.hasProperty(FormatProperty::kTabLeaders))
        return stops;
    const QVariantList list = format.property(FormatProperty::kTabLeaders).toList();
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
    format.setProperty(FormatProperty::kTabBars, list);
}

QList<qreal> TabBars(const QTextBlockFormat &format)
{
    QList<qreal> positions;
    const QVariantList list = format.property(FormatProperty::kTabBars).toList();
    for (const QVariant &position : list)
        positions.append(position.toReal());
    return positions;
}

bool HasTabLeaders(const QTextFormat &format)
{
    return format.isBlockFormat() && format.hasProperty(FormatProperty::kTabLeaders);
}

bool HasTabBars(const QTextFormat &format)
{
    return format.isBlockFormat() && format.hasProperty(FormatProperty::kTabBars);
}
