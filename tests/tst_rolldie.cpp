#include "dice/dicepanel.h"
#include "dice/number.h"
#include "dice/randomsource.h"
#include "dice/rolldie.h"

#include <QtTest>
#include <array>
#include <cmath>
#include <set>

namespace {

std::uint64_t FrozenClock()
{
    return 1234567890123ULL;
}

// A clock that moves on by a coarse clock's tick at every reading, as when
// the user rolls now and then.
std::uint64_t TickingClock()
{
    static std::uint64_t now = 1234567890123ULL;
    return now += 4000000;
}

const float kHighestDraw = 1.0f - 1.0f / 16777216.0f;

// Pearson's chi-square statistic of the faces 1..n against the die rule:
// the end values half as likely as every inner one.
double ChiSquare(const std::vector<int> &counts, int n, int rolls)
{
    double chi = 0;
    for (int face = 1; face <= n; ++face) {
        const double p = (face == 1 || face == n) ? 0.5 / (n - 1) : 1.0 / (n - 1);
        const double expected = p * rolls;
        const double d = counts[face] - expected;
        chi += d * d / expected;
    }
    return chi;
}

} // namespace

class tst_RollDie : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void textFace_data();
    void textFace();
    void integerFace_data();
    void integerFace();
    void sideCountText_data();
    void sideCountText();

    void rollReseedsThenDrawsOnce();
    void endValuesHalfAsLikely_data();
    void endValuesHalfAsLikely();
    void frozenClockStillVaries();
    void realClockStirsTheState();
    void reseedKeepsTheOldState();
    void drawStaysInUnitInterval();

    void sumText_data();
    void sumText();
};

void tst_RollDie::init()
{
    RandomSource::Seed(42);
    RandomSource::SetClock(&FrozenClock);
}

void tst_RollDie::cleanup()
{
    RandomSource::SetClock(nullptr);
}

void tst_RollDie::textFace_data()
{
    QTest::addColumn<double>("sides");
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("face"); // 99999: no result

    QTest::newRow("d6 at the bottom of the range gives 1") << 6.0 << 0.0f << 1;
    QTest::newRow("d6 at the top of the range gives 6") << 6.0 << kHighestDraw << 6;
    QTest::newRow("d6 tie 3.5 rounds to even 4") << 6.0 << 0.5f << 4;
    QTest::newRow("d4 tie 2.5 rounds to even 2") << 4.0 << 0.5f << 2;
    QTest::newRow("d2 tie 1.5 rounds to even 2") << 2.0 << 0.5f << 2;
    QTest::newRow("d6 just under a tie rounds down") << 6.0 << 0.49999997f << 3;
    QTest::newRow("text d6 is double precision: 0.3 gives 3") << 6.0 << 0.3f << 3;
    QTest::newRow("one side always gives 1") << 1.0 << kHighestDraw << 1;
    QTest::newRow("zero sides below half gives 1") << 0.0 << 0.25f << 1;
    QTest::newRow("zero sides at half gives 0") << 0.0 << 0.5f << 0;
    QTest::newRow("zero sides above half gives 0") << 0.0 << 0.75f << 0;
    QTest::newRow("-4 sides at the bottom gives 1") << -4.0 << 0.0f << 1;
    QTest::newRow("-4 sides tie -1.5 rounds to even -2") << -4.0 << 0.5f << -2;
    QTest::newRow("-4 sides at the top gives -4") << -4.0 << kHighestDraw << -4;
    QTest::newRow("2.5 sides at the top gives 2") << 2.5 << kHighestDraw << 2;
    QTest::newRow("2.5 sides tie 1.5 gives 2") << 2.5 << float(1.0 / 3.0) << 2;
    QTest::newRow("2.5 sides at the bottom gives 1") << 2.5 << 0.0f << 1;
    QTest::newRow("32767 sides at the top stays in range") << 32767.0 << kHighestDraw << 32767;
    QTest::newRow("40000 sides low still fits") << 40000.0 << 0.0f << 1;
    QTest::newRow("40000 sides high does not fit") << 40000.0 << kHighestDraw << 99999;
    QTest::newRow("1e9 sides does not fit") << 1e9 << 0.5f << 99999;
    QTest::newRow("-40000 sides high does not fit") << -40000.0 << kHighestDraw << 99999;
}

void tst_RollDie::textFace()
{
    QFETCH(double, sides);
    QFETCH(float, r);
    QFETCH(int, face);
    const std::optional<DieResult> got = TextDieFace(sides, r);
    QCOMPARE(got.has_value(), face != 99999);
    if (got)
        QCOMPARE(int(*got), face);
}

void tst_RollDie::integerFace_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("face");

    QTest::newRow("d6 bottom gives 1") << 6 << 0.0f << 1;
    QTest::newRow("d6 top gives 6") << 6 << kHighestDraw << 6;
    QTest::newRow("d6 tie 3.5 gives 4") << 6 << 0.5f << 4;
    // 0.3f * 5 is exactly 1.5 + half a float step: single precision rounds the
    // product to 1.5, so v is the tie 2.5 and the die shows 2 (double gives 3).
    QTest::newRow("single precision 0.3 gives 2") << 6 << 0.3f << 2;
    QTest::newRow("largest side count stays in range") << 32767 << kHighestDraw << 32767;
    QTest::newRow("smallest side count stays in range") << -32768 << kHighestDraw << -32768;
}

void tst_RollDie::integerFace()
{
    QFETCH(int, sides);
    QFETCH(float, r);
    QFETCH(int, face);
    QCOMPARE(int(IntegerDieFace(DieResult(sides), r)), face);
}

void tst_RollDie::sideCountText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");

    QTest::newRow("listed count") << "20" << true << 20.0;
    QTest::newRow("spaces around are allowed") << "  7 " << true << 7.0;
    QTest::newRow("fraction with a point") << "2.5" << true << 2.5;
    QTest::newRow("leading plus") << "+6" << true << 6.0;
    QTest::newRow("negative") << "-4" << true << -4.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("only spaces") << "   " << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("number then letters") << "6d" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    QTest::newRow("too large for a double") << "1e400" << false << 0.0;
    QTest::newRow("comma is no decimal point in any locale") << "2,5" << false << 0.0;
    QTest::newRow("no digit grouping") << "1,000" << false << 0.0;
    QTest::newRow("space inside") << "1 0" << false << 0.0;
    QTest::newRow("two signs") << "+-6" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\xd9\xa6") << false << 0.0;
    QTest::newRow("very long text") << QString(200, u'1') << true << 1.1111111111111111e199;
}

void tst_RollDie::sideCountText()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);

    const std::optional<double> got = WholeNumber(text);
    QCOMPARE(got.has_value(), isNumber);
    if (got)
        QCOMPARE(*got, value);
    for (const char *locale : {"de_DE", "fr_FR", "C"}) {
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        QCOMPARE(WholeNumber(text).has_value(), isNumber);
    }
    QLocale::setDefault(QLocale::c());
    // A text that is no number rolls nothing.
    if (!isNumber)
        QVERIFY(!RollDie(text).has_value());
}

void tst_RollDie::rollReseedsThenDrawsOnce()
{
    RandomSource::Seed(7);
    const DieResult integer = RollDie(DieResult(6));
    const std::optional<DieResult> text = RollDie(u"20");

    RandomSource::Seed(7);
    RandomSource::Reseed();
    QCOMPARE(integer, IntegerDieFace(6, RandomSource::Draw()));
    RandomSource::Reseed();
    QCOMPARE(text, TextDieFace(20, RandomSource::Draw()));
}

void tst_RollDie::endValuesHalfAsLikely_data()
{
    QTest::addColumn<QString>("sides");
    QTest::addColumn<bool>("frozenClock");
    QTest::newRow("text d6, ticking clock") << "6" << false;
    QTest::newRow("text d20, frozen clock") << "20" << true;
    QTest::newRow("integer d6, frozen clock") << "" << true;
}

// From a known state and a known clock, so that the outcome is the same on
// every run.
void tst_RollDie::endValuesHalfAsLikely()
{
    QFETCH(QString, sides);
    QFETCH(bool, frozenClock);
    RandomSource::SetClock(frozenClock ? &FrozenClock : &TickingClock);

    const int n = sides.isEmpty() ? 6 : sides.toInt();
    const int rolls = 200000;
    std::vector<int> counts(n + 1);
    for (int i = 0; i < rolls; ++i) {
        const int face = sides.isEmpty() ? RollDie(DieResult(6)) : RollDie(sides).value_or(0);
        QVERIFY2(face >= 1 && face <= n, qPrintable(QString::number(face)));
        ++counts[face];
    }
    // 0.1% critical values of chi-square with n - 1 degrees of freedom.
    const double critical = n == 6 ? 20.52 : 43.82;
    const double chi = ChiSquare(counts, n, rolls);
    QVERIFY2(chi < critical, qPrintable(QStringLiteral("chi-square %1").arg(chi)));
    // A uniform die would fail: its ends are as common as its inner faces.
    QVERIFY(counts[1] < counts[2] * 0.6 && counts[n] < counts[n - 1] * 0.6);
}

void tst_RollDie::frozenClockStillVaries()
{
    // Eighteen rolls in one clock tick, as one character sheet makes them.
    std::set<int> faces;
    std::vector<int> sequence;
    for (int i = 0; i < 18; ++i) {
        sequence.push_back(RollDie(DieResult(6)));
        faces.insert(sequence.back());
    }
    QVERIFY(faces.size() >= 3);
    int repeats = 0;
    for (size_t i = 1; i < sequence.size(); ++i)
        repeats += sequence[i] == sequence[i - 1];
    QVERIFY(repeats < 12);
}

// The same state reseeded from the system clock a moment later draws
// otherwise: the clock's reading takes part. Four equal draws by chance are
// as likely as 2^-96.
void tst_RollDie::realClockStirsTheState()
{
    RandomSource::SetClock(nullptr);
    const auto drawsAfterReseed = [] {
        RandomSource::Seed(99);
        RandomSource::Reseed();
        std::array<float, 4> draws {};
        for (float &r : draws)
            r = RandomSource::Draw();
        return draws;
    };
    const std::array<float, 4> first = drawsAfterReseed();
    QVERIFY2(QTest::qWaitFor([&] { return drawsAfterReseed() != first; }, 2000),
             "a later reading of the system clock to change the draws");
}

void tst_RollDie::reseedKeepsTheOldState()
{
    // Two states reseeded with the same clock reading stay apart.
    std::array<std::vector<float>, 2> draws;
    for (int run = 0; run < 2; ++run) {
        RandomSource::Seed(run + 1);
        for (int i = 0; i < 8; ++i) {
            RandomSource::Reseed();
            draws[run].push_back(RandomSource::Draw());
        }
    }
    QVERIFY(draws[0] != draws[1]);
}

void tst_RollDie::drawStaysInUnitInterval()
{
    float lowest = 1, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const float r = RandomSource::Draw();
        QVERIFY(r >= 0.0f && r < 1.0f);
        QCOMPARE(std::ldexp(r, 24), std::floor(std::ldexp(r, 24))); // 24-bit steps
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    QVERIFY(lowest < 0.001f && highest > 0.999f);
}

void tst_RollDie::sumText_data()
{
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("sum");
    QTest::newRow("all empty shows 0") << QStringList {"", "", "", "", ""} << "0";
    QTest::newRow("one die") << QStringList {"", "5", "", "", ""} << "5";
    QTest::newRow("five dice") << QStringList {"4", "6", "8", "10", "20"} << "48";
    QTest::newRow("negative total has a minus sign") << QStringList {"-4", "1", "", "", "-3"} << "-6";
    QTest::newRow("zero from opposites shows 0") << QStringList {"-2", "2", "", "", ""} << "0";
    QTest::newRow("leading number of a text") << QStringList {"12abc", " 3", "x", "", ""} << "15";
    QTest::newRow("largest results") << QStringList {"32767", "32767", "32767", "32767", "32767"} << "163835";
}

void tst_RollDie::sumText()
{
    QFETCH(QStringList, results);
    QFETCH(QString, sum);
    QCOMPARE(SumText(results), sum);
}

QTEST_GUILESS_MAIN(tst_RollDie)
#include "tst_rolldie.moc"
