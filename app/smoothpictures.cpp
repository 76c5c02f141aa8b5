#include "app/smoothpictures.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

SmoothPictures::SmoothPictures(QObject *layout, QTextObjectInterface *qt)
    : QObject(layout)
    , m_qt(qt)
{ }

void SmoothPictures::Install(QTextDocument *notes)
{
    QAbstractTextDocumentLayout *layout = notes->documentLayout();
    QTextObjectInterface *qt = layout->handlerForObject(QTextFormat::ImageObject);
    if (!qt || dynamic_cast<SmoothPictures *>(qt))
        return;
    layout->registerHandler(QTextFormat::ImageObject, new SmoothPictures(layout, qt));
}

QSizeF SmoothPictures::intrinsicSize(QTextDocument *document, int position, const QTextFormat &format)
{
    return m_qt->intrinsicSize(document, position, format);
}

void SmoothPictures::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                                const QTextFormat &format)
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    m_qt->drawObject(painter, rect, document, position, format);
    painter->restore();
}
