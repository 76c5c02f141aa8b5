// Saving large notes: building the note file's bytes, writing them safely,
// and the whole File > save path from the notes box (Text, bytes, write).
// Opening a large plain-text note is measured too. Figures are MB/s of the
// note file's size.

#include "app/richtextbox.h"
#include "notes/notefile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <benchmark/benchmark.h>

namespace {

// About `megabytes` of UTF-8 notes: short lines of mixed scripts.
QString LargeNotes(int megabytes)
{
    const QString line
        = QStringLiteral("Brin the elf\u00A0ranger: HP 12, gold 340 \u20AC, \u03B1\u03B2\u03B3 \u9F8D\ttab");
    const qsizetype lineBytes = line.toUtf8().size() + 2;
    const qsizetype lines = qsizetype(megabytes) * 1024 * 1024 / lineBytes;
    QString text;
    text.reserve(lines * (line.size() + 2));
    for (qsizetype k = 0; k < lines; ++k) {
        if (k > 0)
            text += QStringLiteral("\r\n");
        text += line;
    }
    return text;
}

QTemporaryDir &Folder()
{
    static QTemporaryDir folder;
    return folder;
}

void BM_NoteBytes(benchmark::State &state)
{
    const QString text = LargeNotes(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = NoteBytes(text);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_WriteFileSafely(benchmark::State &state)
{
    const QByteArray bytes = NoteBytes(LargeNotes(int(state.range(0))));
    const QString name = Folder().filePath(QStringLiteral("bench.kst"));
    for (auto _ : state) {
        if (!WriteFileSafely(name, bytes).ok)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// What File > save does once the user has picked a name.
void BM_SaveFromNotesBox(benchmark::State &state)
{
    RichTextBox notes;
    notes.setPlainText(LargeNotes(int(state.range(0))).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QString name = Folder().filePath(QStringLiteral("box.kst"));
    const qsizetype size = NoteBytes(notes.Text()).size();
    for (auto _ : state) {
        if (!SaveNotes(name, notes.Text()).ok)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The notes box's plain text alone, the first step of a save.
void BM_NotesBoxText(benchmark::State &state)
{
    RichTextBox notes;
    notes.setPlainText(LargeNotes(int(state.range(0))).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const qsizetype size = NoteBytes(notes.Text()).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(notes.Text().constData());
    state.SetBytesProcessed(state.iterations() * size);
}

// What File > open does with a large note file this program saved.
void BM_OpenPlainNote(benchmark::State &state)
{
    const QByteArray bytes = NoteBytes(LargeNotes(int(state.range(0))));
    const QString name = Folder().filePath(QStringLiteral("open.kst"));
    if (!WriteFileSafely(name, bytes).ok)
        state.SkipWithError("cannot write the note");
    RichTextBox notes;
    for (auto _ : state) {
        if (!notes.LoadFile(name, NoteFileType::RichText).ok)
            state.SkipWithError("open failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_NoteBytes)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFileSafely)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveFromNotesBox)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotesBoxText)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPlainNote)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
