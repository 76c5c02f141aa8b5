#include "about/abouttext.h"
#include "about/dieabout.h"

#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

// Domains set aside for examples and documentation.
bool ReservedDomain(const QString &host)
{
    static const QRegularExpression reserved(
        QStringLiteral(R"((^|\.)(example\.(org|com|net)|[a-z0-9-]+\.(example|test|invalid))$)"));
    return reserved.match(host).hasMatch();
}

// The rows of the picture that carry any ink.
QList<int> InkedRows(const QImage &image)
{
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

// The columns of the picture that carry any ink.
QList<int> InkedColumns(const QImage &image)
{
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

} // namespace

class tst_About : public QObject
{
    Q_OBJECT
private slots:
    void eightLines();
    void firstLineFitsBesideTheOthers();
    void addressesArePlaceholders();
    void activateDrawsTheTextOnce();
    void textKeepsClearOfTheEdges_data();
    void textKeepsClearOfTheEdges();
};

void tst_About::eightLines()
{
    const QStringList lines = AboutLines();
    QCOMPARE(lines.size(), 8);
    // The tool and the one system the program is built and tested for.
    for (const char *part : {"C++", "Qt", "Linux"})
        QVERIFY2(lines[0].contains(QLatin1String(part)), qPrintable(lines[0]));
    for (const char *never : {"Windows", "macOS"})
        QVERIFY2(!lines[0].contains(QLatin1String(never)), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(QLatin1String(qVersion())), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("I hope to try to revise this program based on user suggestions."));
    QCOMPARE(lines[2],
             QStringLiteral("I made this program for a simplified, free Role Playing Game, called"));
    QVERIFY(lines[3].startsWith(QLatin1String("Zarnith (available at ")));
    QVERIFY(lines[3].endsWith(QLatin1String("), that")));
    QCOMPARE(lines[4], QStringLiteral("I made for people that can't afford the expensive RPG games"));
    QCOMPARE(lines[5], QStringLiteral("currently on the market."));
    QCOMPARE(lines[6], QStringLiteral("If you like this program, distribute freely.  If not, email me at"));
    QVERIFY(lines[7].endsWith(QLatin1Char('.')));
}

// The window is as wide as the longest of the fixed lines needs; the first
// line, whose wording is free, must not be wider or it is cut off.
void tst_About::firstLineFitsBesideTheOthers()
{
    const QStringList lines = AboutLines();
    const QFontMetrics metrics(dieabout().font());
    int widest = 0;
    for (qsizetype k = 1; k < lines.size(); ++k)
        widest = qMax(widest, metrics.horizontalAdvance(lines[k]));
    QVERIFY2(metrics.horizontalAdvance(lines[0]) <= widest, qPrintable(lines[0]));
}

void tst_About::addressesArePlaceholders()
{
    const QStringList lines = AboutLines();
    const QString address = lines[3].mid(22).chopped(7);
    const QUrl page(address, QUrl::StrictMode);
    QVERIFY2(page.isValid() && page.scheme() == QLatin1String("https"), qPrintable(address));
    QVERIFY2(ReservedDomain(page.host()), qPrintable(address));

    const QString mail = lines[7].chopped(1);
    const qsizetype at = mail.indexOf(QLatin1Char('@'));
    QVERIFY2(at > 0 && !mail.contains(QLatin1Char(' ')), qPrintable(mail));
    QVERIFY2(ReservedDomain(mail.mid(at + 1)), qPrintable(mail));
}

// Each activation clears the window and draws the eight lines from the
// top-left corner: a second activation shows the same picture, not a
// second copy below the first.
void tst_About::activateDrawsTheTextOnce()
{
    auto about = std::make_unique<dieabout>();
    about->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it
    about->show();
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about.get()));
    const QImage first = about->grab().toImage();

    const QList<int> rows = InkedRows(first);
    QVERIFY(!rows.isEmpty());
    const QFontMetrics metrics(about->font());
    QVERIFY2(rows.first() < metrics.lineSpacing(), "the text starts at the top");
    QVERIFY2(rows.last() < 8 * metrics.lineSpacing(), "eight lines, no more");
    QVERIFY2(rows.last() > 7 * metrics.lineSpacing() - metrics.ascent(), "all eight lines");

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about.get()));
    QCOMPARE(about->grab().toImage(), first);
}

void tst_About::textKeepsClearOfTheEdges_data()
{
    QTest::addColumn<qreal>("points");
    QTest::newRow("the desktop's default font") << qreal(0);
    QTest::newRow("a desktop font a third larger") << qreal(12);
}

// The widest line is as wide as the window in the default font: it keeps a
// margin from both edges. A larger font is drawn smaller, all eight lines
// in one size of it, not cut off and not squeezed line by line.
void tst_About::textKeepsClearOfTheEdges()
{
    QFETCH(qreal, points);
    auto about = std::make_unique<dieabout>();
    about->setAttribute(Qt::WA_DeleteOnClose, false);
    if (points > 0) {
        QFont larger = about->font();
        larger.setPointSizeF(points);
        about->setFont(larger);
    }
    about->show();
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about.get()));
    const QImage image = about->grab().toImage();

    const QList<int> columns = InkedColumns(image);
    QVERIFY(!columns.isEmpty());
    QVERIFY2(columns.first() >= 2, qPrintable(QString::number(columns.first())));
    QVERIFY2(columns.last() <= image.width() - 3, qPrintable(QString::number(columns.last())));
    const QFont shown = about->TextFont();
    QCOMPARE(shown.family(), about->font().family());
    QVERIFY(shown.pointSizeF() <= about->font().pointSizeF());
    if (points > 0)
        QVERIFY(shown.pointSizeF() < points);
    else
        QCOMPARE(shown, about->font()); // the window was made for it
    const QFontMetrics metrics(shown);
    QVERIFY2(InkedRows(image).last() > 7 * metrics.lineSpacing() - metrics.ascent(), "all eight lines");
    QVERIFY2(InkedRows(image).last() < image.height(), "no line below the window's edge");
}

QTEST_MAIN(tst_About)
#include "tst_about.moc"
