#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

// Qt draws a picture in the notes by sampling its pixels, so thin lines of
// a picture shown smaller than it is vanish. This handler draws pictures as
// Qt does, sized as Qt sizes them, but smoothed.
class SmoothPictures : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Takes over the pictures of `notes`; lives as long as its layout.
    static void Install(QTextDocument *notes);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

private:
    SmoothPictures(QObject *layout, QTextObjectInterface *qt);
    QTextObjectInterface *m_qt;
};
