// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the list control with a million rows of 13 columns through its bulk
// path, shows it and sorts it, printing the time of each step and the
// resident memory. Run with QT_QPA_PLATFORM=offscreen on a machine without a
// display.

#include "controls/MFCListCtrlEx.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>

#include <array>
#include <charconv>
#include <cstdio>

#include <sys/resource.h>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall time and CPU time of a step: on a busy machine the CPU time is the
// better measure of the work done.
struct Step
{
    QElapsedTimer wall;
    double cpu = 0;
    void restart()
    {
        wall.restart();
        cpu = cpuSeconds();
    }
};

// With a key, also the machine-readable figures key_wall_s, key_cpu_s and key_rss_mb.
void report(const char* step, const Step& timer, const char* key = nullptr)
{
    const double wall = timer.wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - timer.cpu;
    const double rss = residentKiB() / 1024.0;
    std::printf("%-28s wall %7.3f s  cpu %7.3f s   VmRSS %7.1f MB\n", step, wall, cpu, rss);
    if (key)
        std::printf("BENCH %s_wall_s %.6g\nBENCH %s_cpu_s %.6g\nBENCH %s_rss_mb %.6g\n", key, wall, key, cpu,
                    key, rss);
    std::fflush(stdout);
}

// Writes text at out and returns its end.
char* put(char* out, const char* text)
{
    while (*text)
        *out++ = *text++;
    return out;
}

char* putNumber(char* out, quint32 value, int minDigits = 1)
{
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (int pad = minDigits - static_cast<int>(end - digits); pad > 0; --pad)
        *out++ = '0';
    for (const char* p = digits; p < end; ++p)
        *out++ = *p;
    return out;
}

// A cheap pseudo-random sequence, the same on every run.
quint32 next(quint32& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rows = 1000000;
    if (argc > 1)
        rows = std::atoi(argv[1]);
    constexpr int Columns = 13;
    std::printf("rows %d, columns %d\n", rows, Columns);
    Step timer;
    timer.restart();
    report("start", timer);

    CMFCListCtrlEx list;
    list.InsertColumn(0, QStringLiteral("Id"), 35);
    for (int c = 1; c < Columns; ++c)
        list.InsertColumn(c, QStringLiteral("Line %1").arg(c), 80);
    list.SetColumnType(0, 1);

    // Cells like a scale's printout: a running number, weights with units,
    // article codes, a time stamp and operator names.
    static const char* const names[] = {"Zhang", "Li", "Wang", "Chen", "Müller", "操作员甲"};
    timer.restart();
    list.BeginBulk(rows);
    std::array<std::array<char, 32>, Columns> buffers;
    std::array<QByteArrayView, Columns> cells;
    quint32 state = 12345;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            char* const start = buffers[static_cast<size_t>(c)].data();
            char* out = start;
            const quint32 v = next(state);
            switch (c % 4) {
            case 0:
                out = putNumber(out, c == 0 ? static_cast<quint32>(r + 1) : v % 100000);
                break;
            case 1:
                out = putNumber(out, v % 1000);
                *out++ = '.';
                out = put(putNumber(out, v % 997, 3), " kg");
                break;
            case 2:
                out = putNumber(put(out, "A-"), v % 100000, 5);
                break;
            default:
                out = put(out, names[v % 6]);
                break;
            }
            cells[static_cast<size_t>(c)] = QByteArrayView(start, out - start);
        }
        list.AppendRow(r + 1, cells.data(), Columns);
    }
    list.EndBulk();
    report("fill (bulk append)", timer, "list_fill");

    timer.restart();
    list.resize(1200, 800);
    list.show();
    const QPixmap shot = list.grab();
    report("show and paint", timer, "list_show");

    timer.restart();
    list.SortByColumn(1, Qt::AscendingOrder);
    list.grab();
    report("sort text column", timer, "list_sort_text");

    timer.restart();
    list.horizontalHeader()->sectionClicked(1);
    list.grab();
    report("header click (descending)", timer);

    timer.restart();
    list.SortByColumn(0, Qt::AscendingOrder);
    list.grab();
    report("sort integer column", timer, "list_sort_int");

    list.SetColumnType(2, 2);
    timer.restart();
    list.SortByColumn(2, Qt::AscendingOrder);
    list.grab();
    report("sort real column", timer);

    std::printf("check: first row id %s, last row id %s, rows %d\n", qPrintable(list.GetItemText(0, 0)),
                qPrintable(list.GetItemText(list.GetItemCount() - 1, 0)), list.GetItemCount());

    timer.restart();
    list.DeleteAllItems();
    report("delete all", timer);
    return shot.isNull() ? 1 : 0;
}
