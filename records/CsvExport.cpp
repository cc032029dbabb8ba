// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/CsvExport.h"

#include "records/TableSource.h"

#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace {

// Progress is reported every 512 rows (rows 0, 512, 1024, …), which keeps the callback cheap on
// large tables.
constexpr int kProgressStep = 512;
// Records gather in memory up to about this size before they are written.
constexpr qsizetype kFlushBytes = 1 << 20;

// A leading =, +, -, @, tab or CR could make a spreadsheet read the field as a formula. Values
// that IsPlainDecimal accepts are left as they are, so numbers stay numbers.
bool startsLikeFormula(QStringView value)
{
    if (value.isEmpty())
        return false;
    const QChar c = value.front();
    return (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r') &&
           !IsPlainDecimal(value);
}

// Most fields are ASCII: copied byte by byte, without a converted copy.
void appendUtf8(QByteArray& out, QStringView text)
{
    // Grows the buffer by one byte per UTF-16 unit. At the first non-ASCII unit it cuts back to
    // the bytes already copied and appends the rest through toUtf8; for "abé", "ab" is copied and
    // "é" is converted.
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* p = out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out.truncate(at + i);
            out += text.sliced(i).toUtf8();
            return;
        }
        p[i] = static_cast<char>(c);
    }
}

bool needsQuotes(QStringView value)
{
    for (QChar c : value) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

} // namespace

// Number columns are trimmed first. The apostrophe goes after the opening quote, so =a,b is
// written as "'=a,b".
void AppendCsvField(QByteArray& out, QStringView value, bool numberColumn)
{
    if (numberColumn)
        value = value.trimmed();
    const bool quoted = needsQuotes(value);
    if (quoted)
        out += '"';
    if (startsLikeFormula(value))
        out += '\'';
    if (quoted) {
        qsizetype from = 0;
        // Each slice up to and including a quote is followed by one extra quote, doubling it: a"b
        // becomes "a""b".
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == u'"') {
                appendUtf8(out, value.sliced(from, i + 1 - from));
                out += '"';
                from = i + 1;
            }
        }
        appendUtf8(out, value.sliced(from));
        out += '"';
    } else {
        appendUtf8(out, value);
    }
}

bool WriteCsvFile(const ITableSource& list, const QString& path, QString* error,
                  const ExportProgress& progress)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a cancel or
    // failure leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());

    const int columns = list.columnCount();
    // isNumberColumn is asked once per column, not once per cell.
    std::vector<bool> numberColumns(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        numberColumns[static_cast<size_t>(c)] = list.isNumberColumn(c);

    QByteArray out;
    out.reserve(kFlushBytes + 64 * 1024);
    // The UTF-8 byte order mark.
    out += "\xEF\xBB\xBF";
    // Buffers records until about 1 MiB is gathered or the last record is ended. The last record
    // always flushes, and a short write returns false.
    auto endRecord = [&](bool last) {
        out += "\r\n";
        if (out.size() < kFlushBytes && !last)
            return true;
        const bool written = file.write(out) == out.size();
        out.clear();
        return written;
    };

    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            out += ',';
        AppendCsvField(out, ExportHeading(list, c), false);
    }
    const int rows = list.rowCount();
    const QStringList footer = list.footer();
    // The heading record is the last one only when there are no rows and no footer.
    bool written = endRecord(rows == 0 && footer.isEmpty());
    for (int r = 0; written && r < rows; ++r) {
        if (progress && r % kProgressStep == 0 && !progress({SExportProgress::Rows, r, rows})) {
            file.cancelWriting();
            // An empty reason marks a cancellation rather than an error.
            return fail(QString());
        }
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += ',';
            AppendCsvField(out, list.cellText(r, c), numberColumns[static_cast<size_t>(c)]);
        }
        written = endRecord(r + 1 == rows && footer.isEmpty());
    }
    if (written && !footer.isEmpty()) {
        // As many fields as every record has.
        for (int c = 0; c < std::max(columns, static_cast<int>(footer.size())); ++c) {
            if (c > 0)
                out += ',';
            AppendCsvField(out, footer.value(c), false);
        }
        written = endRecord(true);
    }
    if (!written)
        return fail(file.errorString());
    // The closing progress call can still cancel, before anything replaces the target.
    if (progress && !progress({SExportProgress::Rows, rows, rows})) {
        file.cancelWriting();
        return fail(QString());
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
