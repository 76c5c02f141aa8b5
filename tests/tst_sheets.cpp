#include "dice/randomsource.h"
#include "dice/rolldie.h"
#include "sheets/ddroll.h"
#include "sheets/kestrum2.h"
#include "sheets/kestrum3.h"
#include "sheets/sheetbox.h"
#include "sheets/zarnithroll.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <memory>
#include <set>

namespace {

enum Sheet { DD, Zarnith };

std::uint64_t FrozenClock()
{
    return 987654321ULL;
}

int clockReadings = 0;
std::uint64_t CountingClock()
{
    ++clockReadings;
    return 5555ULL;
}

std::unique_ptr<QWidget> OpenSheet(Sheet sheet)
{
    std::unique_ptr<QWidget> window;
    if (sheet == DD)
        window = std::make_unique<Kestrum2>();
    else
        window = std::make_unique<Kestrum3>();
    window->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it
    return window;
}

QPlainTextEdit *Box(QWidget *window)
{
    return window->findChild<QPlainTextEdit *>(window->inherits("Kestrum2") ? "DDsheet" : "zarnithsheet");
}

QString Roll(QWidget *window)
{
    QTest::mouseClick(window->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    return SheetBoxText(Box(window));
}

// The scores of a sheet's text, one per line, read from the given column on.
QList<int> Scores(const QString &text, int column)
{
    QList<int> scores;
    for (const QString &line : text.split(QLatin1String("\r\n")))
        scores << line.mid(column).toInt();
    return scores;
}

// The chance of each face 1..n of one die: the two end faces half as likely
// as each inner one.
std::vector<double> DieFaces(int n)
{
    std::vector<double> p(n + 1, 1.0 / (n - 1));
    p[0] = 0;
    p[1] = p[n] = 0.5 / (n - 1);
    return p;
}

// The chance of each total of `dice` such dice, indexed by the total.
std::vector<double> SumOfDice(int n, int dice)
{
    const std::vector<double> face = DieFaces(n);
    std::vector<double> total {1.0};
    for (int k = 0; k < dice; ++k) {
        std::vector<double> next(total.size() + n, 0.0);
        for (size_t t = 0; t < total.size(); ++t)
            for (int f = 1; f <= n; ++f)
                next[t + f] += total[t] * face[f];
        total = next;
    }
    return total;
}

// Pearson's statistic over the totals, rare totals pooled into bins that
// expect at least five, with its degrees of freedom.
std::pair<double, int> ChiSquare(const std::vector<double> &p, const std::vector<int> &counts, int samples)
{
    double chi = 0;
    int bins = 0;
    double expected = 0;
    double observed = 0;
    for (size_t t = 0; t < p.size(); ++t) {
        expected += p[t] * samples;
        observed += counts[t];
        if (expected >= 5 || t + 1 == p.size()) {
            chi += (observed - expected) * (observed - expected) / expected;
            ++bins;
            expected = observed = 0;
        }
    }
    return {chi, bins - 1};
}

// The chi-square value that chance exceeds one time in ten thousand
// (Wilson and Hilferty's approximation).
double CriticalValue(int freedom)
{
    const double z = 3.719;
    const double a = 2.0 / (9.0 * freedom);
    return freedom * std::pow(1 - a + z * std::sqrt(a), 3);
}

} // namespace

Q_DECLARE_METATYPE(Sheet)

class tst_Sheets : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rollListsTheScores_data();
    void rollListsTheScores();
    void boxShowsLinesAndTabMovesOn_data();
    void boxShowsLinesAndTabMovesOn();
    void rapidRollsVary_data();
    void rapidRollsVary();

    void ddScoresAreEighteenRollDieCalls();
    void zarnithRollDrawsTwelveWithoutReseeding();
    void zarnithFace_data();
    void zarnithFace();
    void scoresFollowTheDieRule_data();
    void scoresFollowTheDieRule();
};

void tst_Sheets::init()
{
    RandomSource::Seed(20240601);
    RandomSource::SetClock(&FrozenClock);
}

void tst_Sheets::cleanup()
{
    RandomSource::SetClock(nullptr);
}

void tst_Sheets::rollListsTheScores_data()
{
    QTest::addColumn<Sheet>("sheet");
    QTest::addColumn<QStringList>("labels"); // padded to the score's column
    QTest::addColumn<QList<int>>("lowest");
    QTest::addColumn<QList<int>>("highest");

    QTest::newRow("D&D: six abilities, label and two spaces, 3..18")
        << DD << QStringList {"Str  ", "Dex  ", "Int  ", "Wis  ", "Con  ", "Cha  "}
        << QList<int> {3, 3, 3, 3, 3, 3} << QList<int> {18, 18, 18, 18, 18, 18};
    QTest::newRow("Zarnith: three scores, labels of nine characters")
        << Zarnith << QStringList {"Str      ", "Agility  ", "Int      "} << QList<int> {10, 55, 55}
        << QList<int> {20, 100, 100};
}

// Every roll replaces the box's text, typed text included, by one line per
// score: no trailing break, the number from its column on with no padding.
void tst_Sheets::rollListsTheScores()
{
    QFETCH(Sheet, sheet);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, lowest);
    QFETCH(QList<int>, highest);

    const std::unique_ptr<QWidget> window = OpenSheet(sheet);
    QCOMPARE(SheetBoxText(Box(window.get())), QString());
    QTest::keyClicks(Box(window.get()), QStringLiteral("my own notes"));
    QTest::keyClick(Box(window.get()), Qt::Key_Return);
    QTest::keyClicks(Box(window.get()), QStringLiteral("second line"));

    for (int round = 0; round < 50; ++round) {
        const QString text = Roll(window.get());
        QVERIFY2(!text.endsWith(QLatin1String("\r\n")), qPrintable(text));
        const QStringList lines = text.split(QLatin1String("\r\n"));
        QCOMPARE(lines.size(), labels.size());
        for (int k = 0; k < lines.size(); ++k) {
            const QString &line = lines[k];
            QVERIFY2(line.startsWith(labels[k]), qPrintable(line));
            const QString number = line.mid(labels[k].size());
            bool isNumber = false;
            const int score = number.toInt(&isNumber);
            QVERIFY2(isNumber && number == QString::number(score), qPrintable(line));
            QVERIFY2(score >= lowest[k] && score <= highest[k], qPrintable(line));
        }
    }
}

void tst_Sheets::boxShowsLinesAndTabMovesOn_data()
{
    QTest::addColumn<Sheet>("sheet");
    QTest::addColumn<int>("lines");
    QTest::newRow("D&D sheet") << DD << 6;
    QTest::newRow("Zarnith sheet") << Zarnith << 3;
}

// The box shows the rolled lines as lines, with no stray carriage return,
// and Tab leaves the box instead of being typed into it.
void tst_Sheets::boxShowsLinesAndTabMovesOn()
{
    QFETCH(Sheet, sheet);
    QFETCH(int, lines);

    const std::unique_ptr<QWidget> window = OpenSheet(sheet);
    QPlainTextEdit *box = Box(window.get());
    Roll(window.get());
    QCOMPARE(box->document()->blockCount(), lines);
    QVERIFY(!box->toPlainText().contains(QLatin1Char('\r')));

    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    box->setFocus();
    const QString before = box->toPlainText();
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->toPlainText(), before);
    QVERIFY(!box->hasFocus());
}

void tst_Sheets::rapidRollsVary_data()
{
    QTest::addColumn<Sheet>("sheet");
    QTest::newRow("D&D sheet: eighteen reseeds within one clock tick") << DD;
    QTest::newRow("Zarnith sheet") << Zarnith;
}

// With the clock frozen every reseed sees the same time; rolls must still
// differ from one another.
void tst_Sheets::rapidRollsVary()
{
    QFETCH(Sheet, sheet);
    const std::unique_ptr<QWidget> window = OpenSheet(sheet);
    std::set<QString> sheets;
    std::set<int> scores;
    for (int round = 0; round < 20; ++round) {
        const QString text = Roll(window.get());
        sheets.insert(text);
        for (int score : Scores(text, sheet == DD ? 5 : 9))
            scores.insert(score);
    }
    QCOMPARE(int(sheets.size()), 20);
    QVERIFY(scores.size() >= 6);
}

void tst_Sheets::ddScoresAreEighteenRollDieCalls()
{
    const std::unique_ptr<QWidget> window = OpenSheet(DD);
    RandomSource::Seed(777);
    const QList<int> rolled = Scores(Roll(window.get()), 5);
    const float following = RandomSource::Draw();

    RandomSource::Seed(777);
    QList<int> expected;
    for (int ability = 0; ability < 6; ++ability) {
        int score = 0;
        for (int die = 0; die < 3; ++die)
            score += RollDie(DieResult(6));
        expected << score;
    }
    QCOMPARE(rolled, expected);
    QCOMPARE(following, RandomSource::Draw());
}

// Twelve draws in the order Str, Agility, Int, and no reading of the clock.
void tst_Sheets::zarnithRollDrawsTwelveWithoutReseeding()
{
    const std::unique_ptr<QWidget> window = OpenSheet(Zarnith);
    RandomSource::SetClock(&CountingClock);
    clockReadings = 0;
    RandomSource::Seed(31337);
    const QList<int> rolled = Scores(Roll(window.get()), 9);
    const float following = RandomSource::Draw();
    QCOMPARE(clockReadings, 0);

    RandomSource::Seed(31337);
    const auto d = [](int m) { return int(std::nearbyint(float(m) * RandomSource::Draw() + 1.0f)); };
    int str = 8;
    for (int k = 0; k < 2; ++k)
        str += d(5);
    int agility = 50;
    for (int k = 0; k < 5; ++k)
        agility += d(9);
    int intelligence = 50;
    for (int k = 0; k < 5; ++k)
        intelligence += d(9);
    QCOMPARE(rolled, (QList<int> {str, agility, intelligence}));
    QCOMPARE(following, RandomSource::Draw());
}

void tst_Sheets::zarnithFace_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("face");

    const float highest = 1.0f - 1.0f / 16777216.0f;
    QTest::newRow("d(5) of 0 is 1") << 5 << 0.0f << 1;
    QTest::newRow("d(5) of the highest draw is 6") << 5 << highest << 6;
    QTest::newRow("d(9) of the highest draw is 10") << 9 << highest << 10;
    QTest::newRow("d(5) tie 3.5 rounds to even 4") << 5 << 0.5f << 4;
    QTest::newRow("d(9) tie 5.5 rounds to even 6") << 9 << 0.5f << 6;
    // 5 * 0.3f is 1.50000006 exactly but 1.5 in single precision, so v is
    // the tie 2.5; double precision would give 3.
    QTest::newRow("d(5) of 0.3 rounds in single precision to even 2") << 5 << 0.3f << 2;
    QTest::newRow("d(5) of a quarter is 2.25, giving 2") << 5 << 0.25f << 2;
}

void tst_Sheets::zarnithFace()
{
    QFETCH(int, m);
    QFETCH(float, r);
    QFETCH(int, face);
    QCOMPARE(ZarnithFace(m, r), face);
}

void tst_Sheets::scoresFollowTheDieRule_data()
{
    QTest::addColumn<Sheet>("sheet");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("faces"); // per die
    QTest::addColumn<int>("dice");
    QTest::addColumn<int>("offset");

    QTest::newRow("D&D Str: three d6 with 1 and 6 at 10 %") << DD << 0 << 6 << 3 << 0;
    QTest::newRow("D&D Cha: the last three of eighteen dice") << DD << 5 << 6 << 3 << 0;
    QTest::newRow("Zarnith Str: 8 + two d(5)") << Zarnith << 0 << 6 << 2 << 8;
    QTest::newRow("Zarnith Agility: 50 + five d(9)") << Zarnith << 1 << 10 << 5 << 50;
    QTest::newRow("Zarnith Int: 50 + five d(9)") << Zarnith << 2 << 10 << 5 << 50;
}

void tst_Sheets::scoresFollowTheDieRule()
{
    QFETCH(Sheet, sheet);
    QFETCH(int, line);
    QFETCH(int, faces);
    QFETCH(int, dice);
    QFETCH(int, offset);

    std::vector<double> p = SumOfDice(faces, dice);
    p.insert(p.begin(), offset, 0.0);
    std::vector<int> counts(p.size(), 0);
    const int samples = 20000;
    for (int k = 0; k < samples; ++k) {
        const QStringList lines = sheet == DD ? DDLines() : ZarnithLines();
        const int score = lines[line].mid(sheet == DD ? 5 : 9).toInt();
        QVERIFY2(score >= 0 && score < int(counts.size()), qPrintable(lines[line]));
        ++counts[score];
    }
    const auto [chi, freedom] = ChiSquare(p, counts, samples);
    QVERIFY2(chi < CriticalValue(freedom),
             qPrintable(QStringLiteral("chi-square %1 with %2 degrees of freedom").arg(chi).arg(freedom)));
}

QTEST_MAIN(tst_Sheets)
#include "tst_sheets.moc"
