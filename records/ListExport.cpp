// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ListExport.h"

#include "records/CsvExport.h"
#include "records/ExcelHelper.h"
#include "records/TableSource.h"
#include "records/XlsWorkbook.h"
#include "records/XlsxExport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace {

// Progress is reported before rows 0, 512, 1024 and so on, then once more with the final count.
// For 1000 rows the calls are 0, 512, then 1000 of 1000.
constexpr int kProgressStep = 512;
constexpr float kHeaderRowPoints = 20.0f;

} // namespace

int FillSheetFromList(const ITableSource& list, ExcelHelper& writer, const ExportProgress& progress,
                      SExportReport* report)
{
    const int columns = list.columnCount();
    // Sheet columns are 1-based, so list column c goes in column c + 1. Row 1 is left for the
    // title.
    for (int c = 0; c < columns; ++c)
        writer.SetCell(ExportHeading(list, c), 2, c + 1);

    int rows = 0;
    int cut = 0;
    const int total = list.rowCount();
    for (int r = 0; r < total; ++r) {
        if (progress && r % kProgressStep == 0 && !progress({SExportProgress::Rows, r, total}))
            return -1;
        for (int c = 0; c < columns; ++c) {
            const QString text = list.cellText(r, c);
            // A long text is only counted here; its full text is still passed to SetCell. The
            // count reaches report only after every row is in, so a stopped fill reports no cut
            // cells.
            if (text.size() > kMaxCellText)
                ++cut; // the workbook cuts it
            writer.SetCell(text, r + 3, c + 1);
        }
        rows = r + 1;
    }
    if (progress && !progress({SExportProgress::Rows, rows, rows}))
        return -1;
    if (report)
        report->cutCells += cut;

    // The last line names the last seal; a sheet filled to its last row has no room for it.
    const QStringList footer = list.footer();
    // Data fills sheet rows 3 to rows + 2, so the footer takes the next row: with 10 rows it lands
    // in row 13, one cell per footer string.
    if (rows + 3 <= CXlsWorkbook::kMaxRows)
        for (int c = 0; c < footer.size(); ++c)
            writer.SetCell(footer.at(c), rows + 3, c + 1);

    writer.SetHeaderRowHeight(kHeaderRowPoints);
    writer.WrapHeaderRow(columns);
    writer.FillHeaderRow(columns);
    writer.ColorHeaderFont(columns);
    // The grid runs from the headings in row 2 to the last data row, rows + 2. The title row and
    // the footer row stay outside it.
    writer.DrawGridBorders(rows + 2, columns);
    writer.AutoFitColumns();
    return rows;
}

bool WriteFileAtomically(const QString& path,
                         const std::function<bool(const QString& tempPath, QString* error)>& write,
                         QString* error)
{
    // Up to 100 random names are tried. With O_EXCL, open fails with EEXIST instead of taking over
    // a file already there, and that failure only leads to another try. Any other error, such as a
    // missing folder or no permission, ends the loop at once and keeps errno for the message
    // below.
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // A name of our own in the target's folder (the rename must not cross
    // filesystems), made with the permissions a new file gets there.
    QString temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The name is hidden and built from the target's name. For list.xls it looks like
        // ".list.xls.00c0ffee.part": the random 32-bit value is written as eight zero-padded hex
        // digits.
        temp =
            QDir(folder).filePath(QStringLiteral(".%1.%2.part")
                                      .arg(target.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(fd);

    // The descriptor is closed before write() runs because write() only gets the path and opens
    // the file itself.
    QString reason;
    bool ok = write(temp, &reason);
    if (ok) {
        struct stat existing
        {
        };
        // When path already exists, its mode bits are copied onto the temporary file before it
        // takes that file's place. The 07777 mask includes the set-id and sticky bits. A new path
        // keeps the temporary file's own mode.
        if (::stat(QFile::encodeName(path).constData(), &existing) == 0)
            ::chmod(QFile::encodeName(temp).constData(), existing.st_mode & 07777);
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
            ok = false;
        }
    }
    // The temporary file is removed on every failure. When write() stopped without giving a
    // reason, error is set to an empty string, which is how a stop is told apart from a failure.
    if (!ok) {
        QFile::remove(temp);
        if (error)
            *error = reason.replace(temp, path)
                         .replace(QDir::toNativeSeparators(temp), QDir::toNativeSeparators(path));
    }
    return ok;
}

bool WriteWorkbook(const ITableSource& list, const QString& title, const QString& path, QString* error,
                   const ExportProgress& progress, SExportReport* report)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The limit is checked before WriteFileAtomically, so a list that is too long creates no
    // temporary file.
    const QString tooLong = ExportRowLimitMessage(list.rowCount());
    if (!tooLong.isEmpty())
        return fail(tooLong);

    return WriteFileAtomically(
        path,
        [&](const QString& temp, QString* reason) {
            ExcelHelper writer;
            writer.NewSingleSheetWorkbook(title);
            writer.SetCell(title, 1, 2);
            writer.MergeTitleRange();
            // Cut cells are collected in a local report. The caller's report grows only after the
            // file is saved and closed, so a stopped or failed export leaves it untouched.
            SExportReport cut;
            if (FillSheetFromList(list, writer, progress, &cut) < 0)
                return false; // stopped: no reason
            // The workbook is built in memory; writing the file is its closing step.
            const int steps = SExportProgress::kClosingSteps;
            // The save gives no progress of its own, so it is reported as 0 of kClosingSteps
            // before the save and all of them after CloseWorkbook.
            if (progress && !progress({SExportProgress::Closing, 0, steps}))
                return false;
            if (!writer.SaveWorkbookAs(temp)) {
                *reason = writer.lastError();
                return false;
            }
            writer.CloseWorkbook();
            if (progress && !progress({SExportProgress::Closing, steps, steps}))
                return false;
            if (report)
                report->cutCells += cut.cutCells;
            return true;
        },
        error);
}

// For example, "/out/list.xls" becomes "/out/list.xls.sha256".
QString ChecksumPath(const QString& path)
{
    return path + QStringLiteral(".sha256");
}

bool WriteChecksumFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The sha256sum form: the digest, two spaces, the name (beside it, so
    // "sha256sum -c" finds the file from the folder they share).
    const QByteArray line =
        hash.result().toHex() + "  " + QFile::encodeName(QFileInfo(path).fileName()) + '\n';
    // QSaveFile replaces the checksum file only on commit(), so a failed write leaves any earlier
    // .sha256 as it was. The length check catches a short write.
    QSaveFile sum(ChecksumPath(path));
    if (!sum.open(QIODevice::WriteOnly) || sum.write(line) != line.size() || !sum.commit()) {
        if (error)
            *error = sum.errorString();
        return false;
    }
    return true;
}

bool WriteExport(EExportFormat format, const ITableSource& list, const QString& title, const QString& path,
                 QString* error, const ExportProgress& progress, SExportReport* report)
{
    bool written = false;
    switch (format) {
    // The .xls export checks the row limit inside WriteWorkbook. The other two formats are checked
    // below, with their format passed to ExportRowLimitMessage.
    case EExportFormat::Xls:
        written = WriteWorkbook(list, title, path, error, progress, report);
        break;
    case EExportFormat::Xlsx:
    case EExportFormat::Csv:
        // Refused before a temporary file is made.
        if (const QString tooLong = ExportRowLimitMessage(list.rowCount(), format); !tooLong.isEmpty()) {
            if (error)
                *error = tooLong;
            return false;
        }
        written = WriteFileAtomically(
            path,
            [&](const QString& temp, QString* reason) {
                // Both writers write to the temporary path. Only the .xlsx writer receives report.
                return format == EExportFormat::Xlsx
                           ? WriteXlsxWorkbook(list, title, temp, reason, progress, report)
                           : WriteCsvFile(list, temp, reason, progress);
            },
            error);
        break;
    }
    // A checksum is written only for a file that was saved. After a stop or a failure, the
    // function returns here with error as the writer left it.
    if (!written)
        return false;
    QString reason;
    // When the checksum fails, the export stays on disk but false is returned. The message names
    // both files, so the caller can tell this case from a failed export.
    if (!WriteChecksumFile(path, &reason)) {
        if (error)
            *error =
                QCoreApplication::translate("ListExport", "%1 is saved, but its checksum file %2 is not: %3")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(ChecksumPath(path)),
                         reason);
        return false;
    }
    return true;
}
