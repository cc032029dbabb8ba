// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/XlsxExport.h"

#include "records/ColumnWidth.h"
#include "records/ExcelHelper.h"
#include "records/TableSource.h"
#include "records/XlsWorkbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <locale.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Rows are made ready for the library, and progress is told, a stretch at a time.
constexpr int kBatchRows = 512;
// A stretch ends early once its texts take this much (cells of long texts), and
// at most so many stretches wait ready ahead of the library: a few MB, whatever
// the range and its texts.
constexpr qsizetype kMaxBatchBytes = 4 << 20;
constexpr size_t kMaxBatchesAhead = 8;
constexpr double kHeaderRowPoints = 20.0;
constexpr lxw_color_t kHeaderBlue = 0x538DDD; // RGB(83,141,221)
// A double holds every decimal of at most 15 digits; longer values stay text
// so that no printed digit is lost.
constexpr int kMaxNumberDigits = 15;
// How long the workbook's closing takes for the time its rows took, measured by
// bench_export (bench/export_bench.cpp); the closing's progress is estimated from it.
constexpr double kCloseToRowsRatio = 1.0;
constexpr auto kCloseTick = std::chrono::milliseconds(100);

// libxlsxwriter prints numbers with the C library, which follows LC_NUMERIC:
// under a locale with a decimal comma it would write "12,5" into the sheet,
// which no reader takes for a number. The writing thread uses the C numeric
// convention until this goes out of scope; other threads are not affected.
class CCNumericLocale
{
public:
    CCNumericLocale()
    {
        const locale_t base = duplocale(uselocale(locale_t(0)));
        if (!base)
            return;
        m_locale = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!m_locale) {
            freelocale(base);
            return;
        }
        m_previous = uselocale(m_locale);
    }
    ~CCNumericLocale()
    {
        if (!m_locale)
            return;
        uselocale(m_previous);
        freelocale(m_locale);
    }
    CCNumericLocale(const CCNumericLocale&) = delete;
    CCNumericLocale& operator=(const CCNumericLocale&) = delete;

private:
    locale_t m_locale = locale_t(0);
    locale_t m_previous = locale_t(0);
};

// The number a Number-slot value is written as, and how many decimals it was
// printed with; none when it stays text.
struct SNumber
{
    double value = 0.0;
    int decimals = -1;
};

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Readers decode _xHHHH_ in a cell's text as the character HHHH (the library
// writes control characters so); a text that holds such a sequence of its own
// keeps it by writing its underscore as _x005F_.
QString escapeUnderscores(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size() + 14);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' &&
                            isHex(text[i + 2]) && isHex(text[i + 3]) && isHex(text[i + 4]) &&
                            isHex(text[i + 5]) && text[i + 6] == u'_';
        if (escape)
            out += QLatin1String("_x005F");
        out += text[i];
    }
    return out;
}

SNumber numberIn(const QString& text)
{
    const QString t = text.trimmed();
    // A number cell would show -0 as 0: the printed sign stays, as text.
    if (!IsPlainDecimal(t) || IsSignedZero(t))
        return {};
    const qsizetype point = t.indexOf(u'.');
    const int decimals = point < 0 ? 0 : static_cast<int>(t.size() - point - 1);
    const qsizetype sign = t.front() == u'-' || t.front() == u'+' ? 1 : 0;
    const qsizetype integer = (point < 0 ? t.size() : point) - sign;
    // A lone 0 before the point carries no digit of the value.
    const bool zeroInteger = integer == 1 && t[sign] == u'0';
    if ((zeroInteger ? 0 : integer) + decimals > kMaxNumberDigits)
        return {};
    return {t.toDouble(), decimals};
}

// A text as a cell holds it: the library refuses a longer one.
QString fitted(const QString& text)
{
    return text.size() > CXlsWorkbook::kMaxTextLength ? CXlsWorkbook::cellTextFor(text) : text;
}

// The widest text of each column so far, in digit widths; -1 where none.
void measure(std::vector<double>& widest, int column, const QString& text)
{
    if (text.isEmpty())
        return;
    if (column >= static_cast<int>(widest.size()))
        widest.resize(static_cast<size_t>(column) + 1, -1.0);
    widest[static_cast<size_t>(column)] =
        std::max(widest[static_cast<size_t>(column)], TextWidthInDigits(text));
}

// A text cell's UTF-8 as the library gets it, its width measured as the cell shows
// it. Escaping comes first, so that what the library gets fits; a text cut to
// fit is counted in cut.
QByteArray measuredCellText(std::vector<double>& widest, int column, const QString& text, int* cut = nullptr)
{
    measure(widest, column, fitted(text));
    const QString escaped = escapeUnderscores(text);
    if (cut && escaped.size() > CXlsWorkbook::kMaxTextLength)
        ++*cut;
    return fitted(escaped).toUtf8();
}

// One cell of the table, made ready for the library.
struct SPreparedCell
{
    double number = 0.0;
    int decimals = -1;     // the cell is a number printed with this many decimals when >= 0
    qsizetype textAt = -1; // else its text, in the batch's texts
};

// A stretch of rows. The texts of its cells lie one after another in one buffer,
// each UTF-8 as the cell holds it (escaped, fitted) and ended by a zero byte: a
// million rows then cost the allocator a few thousand blocks, not twelve million.
struct SBatch
{
    int firstRow = 0;
    int rowCount = 0;
    std::vector<SPreparedCell> cells; // row by row
    QByteArray texts;

    const char* text(const SPreparedCell& cell) const { return texts.constData() + cell.textAt; }
};

// Reads the table's rows and makes them ready for the library on a thread of its
// own (the texts out of the list, the number rule, the width measure, UTF-8), so
// that this work runs beside the library's writing of the rows before them.
class CRowPreparer
{
public:
    // widest: the headings' widths, which the rows' widen.
    CRowPreparer(const ITableSource& list, std::vector<bool> numberColumns, std::vector<double> widest)
        : m_list(list)
        , m_numberColumns(std::move(numberColumns))
        , m_widest(std::move(widest))
        , m_thread([this] { run(); })
    {
    }
    ~CRowPreparer()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    CRowPreparer(const CRowPreparer&) = delete;
    CRowPreparer& operator=(const CRowPreparer&) = delete;

    // The next stretch of rows, in order. False once every row has been taken.
    bool next(SBatch& batch)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
        if (m_ready.empty())
            return false;
        batch = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // The widest text of each column; complete once next() has returned false.
    std::vector<double> widest()
    {
        std::lock_guard lock(m_lock);
        return m_widest;
    }
    // The texts cut to what a cell holds; complete once next() has returned false.
    int cutCells()
    {
        std::lock_guard lock(m_lock);
        return m_cut;
    }

private:
    void run()
    {
        const int rows = m_list.rowCount();
        const int columns = static_cast<int>(m_numberColumns.size());
        std::vector<double> widest = m_widest; // set before this thread began
        int cut = 0;
        qsizetype textBytes = 0; // the most a stretch's texts took so far
        for (int r = 0; r < rows;) {
            SBatch batch;
            batch.firstRow = r;
            batch.cells.reserve(static_cast<size_t>(kBatchRows) * static_cast<size_t>(columns));
            batch.texts.reserve(std::min(textBytes, kMaxBatchBytes));
            for (const int end = std::min(rows, r + kBatchRows);
                 r < end && batch.texts.size() < kMaxBatchBytes; ++r) {
                for (int c = 0; c < columns; ++c)
                    batch.cells.push_back(prepare(batch.texts, widest, cut, c, m_list.cellText(r, c)));
            }
            batch.rowCount = r - batch.firstRow;
            textBytes = std::max(textBytes, batch.texts.size());
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return m_stop || m_ready.size() < kMaxBatchesAhead; });
            if (m_stop)
                return;
            m_ready.push_back(std::move(batch));
            lock.unlock();
            m_changed.notify_all();
        }
        {
            std::lock_guard lock(m_lock);
            m_widest = std::move(widest);
            m_cut = cut;
            m_done = true;
        }
        m_changed.notify_all();
    }

    SPreparedCell prepare(QByteArray& texts, std::vector<double>& widest, int& cut, int column,
                          const QString& text) const
    {
        SPreparedCell cell;
        if (m_numberColumns[static_cast<size_t>(column)]) {
            const SNumber number = numberIn(text);
            if (number.decimals >= 0) {
                measure(widest, column, text);
                cell.number = number.value;
                cell.decimals = number.decimals;
                return cell;
            }
        }
        cell.textAt = texts.size();
        texts += measuredCellText(widest, column, text, &cut);
        texts += '\0';
        return cell;
    }

    const ITableSource& m_list;
    const std::vector<bool> m_numberColumns;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<SBatch> m_ready;
    std::vector<double> m_widest;
    int m_cut = 0;
    bool m_stop = false;
    bool m_done = false;
    std::thread m_thread; // last: starts once everything above is in place
};

class CXlsxWriter
{
public:
    CXlsxWriter(const QString& path, QString* error)
        : m_error(error)
    {
        // The rows wait in temporary files until the end: put them where the
        // workbook goes, where there is room for it, rather than in /tmp.
        m_tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book)
            fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    ~CXlsxWriter()
    {
        // Left open only when the export failed or was stopped: free it
        // without writing the file.
        if (m_book)
            lxw_workbook_free(m_book);
    }
    CXlsxWriter(const CXlsxWriter&) = delete;
    CXlsxWriter& operator=(const CXlsxWriter&) = delete;

    bool ok() const { return m_book && m_failed == LXW_NO_ERROR; }

    bool addSheet(const QString& title)
    {
        const QByteArray name = ExcelHelper::SheetNameFor(title).toUtf8();
        const lxw_error valid = workbook_validate_sheet_name(m_book, name.constData());
        if (valid != LXW_NO_ERROR)
            return fail(valid);
        m_sheet = workbook_add_worksheet(m_book, name.constData());
        // In constant-memory mode the sheet opens its temporary file here.
        if (!m_sheet) {
            if (m_error)
                *m_error = QCoreApplication::translate("ExcelHelper", "The file could not be written.");
            m_failed = LXW_ERROR_CREATING_TMPFILE;
            return false;
        }

        m_header = workbook_add_format(m_book);
        format_set_text_wrap(m_header);
        format_set_pattern(m_header, LXW_PATTERN_SOLID);
        format_set_bg_color(m_header, kHeaderBlue);
        format_set_font_color(m_header, LXW_COLOR_WHITE);
        format_set_border(m_header, LXW_BORDER_THIN);
        m_cell = workbook_add_format(m_book);
        format_set_border(m_cell, LXW_BORDER_THIN);
        return true;
    }

    // The title has no format of its own besides the merge.
    bool writeTitle(const QString& title)
    {
        const QByteArray utf8 = escapeUnderscores(title).toUtf8();
        return check(worksheet_merge_range(m_sheet, 0, 1, 0, 4, utf8.constData(), nullptr));
    }

    // Plain text cells in a row of their own.
    bool writeLine(int row, const QStringList& cells)
    {
        for (int c = 0; c < cells.size(); ++c) {
            const QByteArray utf8 = cells.at(c).toUtf8();
            if (!check(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(c),
                                              utf8.constData(), nullptr)))
                return false;
        }
        return true;
    }

    bool setHeaderRowHeight() { return check(worksheet_set_row(m_sheet, 1, kHeaderRowPoints, nullptr)); }

    bool writeHeading(int column, const QByteArray& utf8)
    {
        return check(
            worksheet_write_string(m_sheet, 1, static_cast<lxw_col_t>(column), utf8.constData(), m_header));
    }

    bool writeCell(int row, int column, const SBatch& batch, const SPreparedCell& cell)
    {
        const auto r = static_cast<lxw_row_t>(row);
        const auto c = static_cast<lxw_col_t>(column);
        if (cell.decimals >= 0)
            return check(worksheet_write_number(m_sheet, r, c, cell.number, numberFormat(cell.decimals)));
        return check(worksheet_write_string(m_sheet, r, c, batch.text(cell), m_cell));
    }

    // The .xls export's widths: the widest text of each column, title left out.
    bool fitColumns(const std::vector<double>& widest)
    {
        for (size_t c = 0; c < widest.size(); ++c) {
            if (widest[c] < 0)
                continue;
            const double width = ColumnCharacters(ColumnWidthFor(widest[c]));
            if (!check(worksheet_set_column(m_sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                            width, nullptr)))
                return false;
        }
        return true;
    }

    // Puts the workbook together and writes it: the sheet's rows, waiting in a
    // temporary file, are compressed into the file now, which takes about as
    // long as writing them did. The library says nothing meanwhile, so the
    // close runs on a thread of its own while this one tells progress, an
    // estimate from rowsTime, until it is done. A stop asked for meanwhile waits
    // for the close (the library cannot be interrupted) and then fails.
    bool close(const ExportProgress& progress, std::chrono::steady_clock::duration rowsTime)
    {
        const int steps = SExportProgress::kClosingSteps;
        bool stopped = progress && !progress({SExportProgress::Closing, 0, steps});
        lxw_error closed = LXW_NO_ERROR;
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::thread closer([&] {
            const CCNumericLocale numericLocale; // the columns' widths are printed now
            const lxw_error result = workbook_close(m_book);
            std::lock_guard guard(lock);
            closed = result;
            done = true;
            finished.notify_all();
        });
        const auto start = std::chrono::steady_clock::now();
        // The close takes about kCloseToRowsRatio times the rows' time here.
        const double expected =
            std::max(0.2, kCloseToRowsRatio * std::chrono::duration<double>(rowsTime).count());
        {
            std::unique_lock guard(lock);
            while (!finished.wait_for(guard, kCloseTick, [&] { return done; })) {
                if (stopped || !progress)
                    continue;
                guard.unlock();
                const double elapsed =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                // Moves all the time, slower the longer it takes; reaches its end only when done.
                const int estimate = static_cast<int>((steps - 1) * (1.0 - std::exp(-elapsed / expected)));
                stopped = !progress({SExportProgress::Closing, estimate, steps});
                guard.lock();
            }
        }
        closer.join();
        m_book = nullptr; // freed by the close, whatever it returned
        if (!check(closed))
            return false;
        return !stopped && (!progress || progress({SExportProgress::Closing, steps, steps}));
    }

private:
    // The cell format of a number shows the decimals it was printed with, so
    // 12.50 stays 12.50 on screen while the cell holds 12.5.
    lxw_format* numberFormat(int decimals)
    {
        lxw_format*& format = m_numberFormats[static_cast<size_t>(decimals)];
        if (!format) {
            format = workbook_add_format(m_book);
            format_set_border(format, LXW_BORDER_THIN);
            const QByteArray pattern = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(format, pattern.constData());
        }
        return format;
    }

    bool check(lxw_error result) { return result == LXW_NO_ERROR || fail(result); }

    bool fail(lxw_error result)
    {
        if (m_failed == LXW_NO_ERROR) {
            m_failed = result;
            if (m_error)
                *m_error = QString::fromUtf8(lxw_strerror(result));
        }
        return false;
    }

    QString* m_error;
    QByteArray m_tmpdir;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_header = nullptr;
    lxw_format* m_cell = nullptr;
    std::array<lxw_format*, kMaxNumberDigits + 1> m_numberFormats{};
    lxw_error m_failed = LXW_NO_ERROR;
};

} // namespace

bool WriteXlsxWorkbook(const ITableSource& list, const QString& title, const QString& path, QString* error,
                       const ExportProgress& progress, SExportReport* report)
{
    if (error)
        error->clear();
    const QString tooLong = ExportRowLimitMessage(list.rowCount(), EExportFormat::Xlsx);
    if (!tooLong.isEmpty()) {
        if (error)
            *error = tooLong;
        return false;
    }

    const CCNumericLocale numericLocale;
    CXlsxWriter writer(path, error);
    if (!writer.ok() || !writer.addSheet(title) || !writer.writeTitle(title) || !writer.setHeaderRowHeight())
        return false;

    // In constant-memory mode every row is final once the next one is begun.
    const int columns = list.columnCount();
    std::vector<double> widest;
    for (int c = 0; c < columns; ++c) {
        if (!writer.writeHeading(c, measuredCellText(widest, c, ExportHeading(list, c))))
            return false;
    }
    std::vector<bool> numberColumns(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        numberColumns[static_cast<size_t>(c)] = list.isNumberColumn(c);

    const int rows = list.rowCount();
    const auto rowsStart = std::chrono::steady_clock::now();
    CRowPreparer preparer(list, std::move(numberColumns), std::move(widest));
    SBatch batch;
    while (preparer.next(batch)) {
        if (progress && !progress({SExportProgress::Rows, batch.firstRow, rows}))
            return false;
        auto cell = batch.cells.cbegin();
        for (int r = batch.firstRow; r < batch.firstRow + batch.rowCount; ++r) {
            for (int c = 0; c < columns; ++c, ++cell) {
                if (!writer.writeCell(r + 2, c, batch, *cell))
                    return false;
            }
        }
    }
    if (progress && !progress({SExportProgress::Rows, rows, rows}))
        return false;
    // The last line names the last seal; a sheet filled to its last row has no room for it.
    const QStringList footer = list.footer();
    if (!footer.isEmpty() && rows < kXlsxMaxDataRows && !writer.writeLine(rows + 2, footer))
        return false;
    if (!writer.fitColumns(preparer.widest()) ||
        !writer.close(progress, std::chrono::steady_clock::now() - rowsStart))
        return false;
    if (report)
        report->cutCells += preparer.cutCells();
    return true;
}
