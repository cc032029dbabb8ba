// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ExportCommand.h"

#include "controls/SaveFileDialog.h"
#include "records/ListExport.h"
#include "records/TableSource.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Each of these four helpers uses the matching hook when it is set, and falls back to the real
// dialog, message box or system opener only when it is empty.
QString chooseFile(const SExportHooks& hooks, QWidget* parent, const QString& initialName,
                   const QString& filters, QString* selectedFilter)
{
    if (hooks.chooseFile)
        return hooks.chooseFile(parent, initialName, filters, selectedFilter);
    // The export asks about an existing file itself, after adding the extension.
    return CSaveFileDialog::getSaveFileName(parent, QString(), initialName, filters, selectedFilter,
                                            QFileDialog::DontConfirmOverwrite);
}

bool ask(const SExportHooks& hooks, QWidget* parent, const QString& text)
{
    const QString caption = QApplication::applicationDisplayName();
    if (hooks.ask)
        return hooks.ask(parent, caption, text);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

void showError(const SExportHooks& hooks, QWidget* parent, const QString& text)
{
    const QString caption = QApplication::applicationDisplayName();
    if (hooks.showError)
        hooks.showError(parent, caption, text);
    else
        QMessageBox::warning(parent, caption, text);
}

bool openFile(const SExportHooks& hooks, const QString& path)
{
    if (hooks.openFile)
        return hooks.openFile(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

QString ExportPathFor(const QString& chosen)
{
    // The check is a plain case-sensitive substring test, so "book.xlsx" also counts as containing
    // ".xls" and stays unchanged.
    return chosen.contains(QLatin1String(".xls")) ? chosen : chosen + QLatin1String(".xls");
}

SExportTarget ExportTargetFor(const QString& chosen, EExportFormat filterFormat)
{
    // A typed suffix beats the filter: with the .xlsx filter, "data.CSV" stays "data.CSV" as CSV,
    // while "data" becomes "data.xlsx".
    const std::optional<EExportFormat> typed = ExportFormatForSuffix(chosen);
    const EExportFormat format = typed.value_or(filterFormat);
    if (format == EExportFormat::Xls)
        return {ExportPathFor(chosen), format};
    return {typed ? chosen : chosen + ExportSuffix(format), format};
}

QString ExportFilters()
{
    return QStringList{QCoreApplication::translate("ExportCommand", "Excel workbook (*.xlsx)"),
                       QCoreApplication::translate("ExportCommand", "Excel 97-2003 workbook (*.xls)"),
                       QCoreApplication::translate("ExportCommand", "CSV (*.csv)")}
        .join(QLatin1String(";;"));
}

EExportFormat ExportFormatForFilter(const QString& filter)
{
    // "Name (*.suffix)": the pattern names the format in every language.
    QString pattern = filter.section(u'(', -1);
    // Example: "CSV (*.csv)" gives "*.csv)" after the last '(' and "*.csv" after the chop. A
    // filter with no recognised suffix falls back to .xlsx, the first filter.
    pattern.chop(1);
    return ExportFormatForSuffix(pattern).value_or(EExportFormat::Xlsx);
}

QString ExportProgressText(const SExportProgress& progress, EExportFormat format, const QString& fileName)
{
    const QLocale locale;
    // Only the closing phase changes its wording by format. In the row phase the counts are
    // locale-formatted, e.g. 12000 as "12,000" in an English locale.
    if (progress.phase == SExportProgress::Closing)
        return format == EExportFormat::Xlsx
                   ? QCoreApplication::translate("ExportCommand", "Closing and compressing the workbook %1…")
                         .arg(fileName)
                   : QCoreApplication::translate("ExportCommand", "Writing the file %1…").arg(fileName);
    return QCoreApplication::translate("ExportCommand", "Writing %1: row %2 of %3")
        .arg(fileName, locale.toString(progress.done), locale.toString(progress.total));
}

int ExportListToExcel(QWidget* parent, const ITableSource& list, const QString& title,
                      const SExportHooks& hooks)
{
    const QString filters = ExportFilters();
    // The first filter, .xlsx, is preselected, and the dialog writes the chosen one back through
    // the pointer.
    QString selectedFilter = filters.section(QLatin1String(";;"), 0, 0);
    const QString chosen = chooseFile(hooks, parent, title, filters, &selectedFilter);
    if (chosen.isEmpty())
        return 0;
    const auto [path, format] = ExportTargetFor(chosen, ExportFormatForFilter(selectedFilter));

    // Refused before the replace question, so nothing is touched.
    const QString tooLong = ExportRowLimitMessage(list.rowCount(), format);
    // An empty message means the format holds every row; CSV's limit is the largest int.
    if (!tooLong.isEmpty()) {
        showError(hooks, parent, tooLong);
        return 0;
    }

    const QFileInfo existing(path);
    // isSymLink catches a link whose target is gone, which exists() reports as missing, so
    // replacing it is still asked about.
    if (existing.exists() || existing.isSymLink()) {
        if (!ask(hooks, parent,
                 QCoreApplication::translate("ExportCommand", "%1 已经存在，要替换它吗？")
                     .arg(QDir::toNativeSeparators(path))))
            return 0;
    }

    // The workbook is written on a thread of its own, so the window stays
    // responsive; the progress dialog's Cancel stops it between rows. The list
    // stands still meanwhile: the dialog keeps the operator out of the window.
    std::atomic<int> phase{SExportProgress::Rows};
    // The worker writes these through progress and the GUI thread's timer reads them. Relaxed
    // order is used because no value guards other data.
    std::atomic<int> stepsDone{0};
    std::atomic<int> stepsTotal{list.rowCount()};
    std::atomic<bool> stop{false};
    // This runs on the worker thread. It publishes the counts and answers whether to go on, so
    // Cancel takes effect at the writer's next progress call.
    const ExportProgress progress = [&](const SExportProgress& p) {
        stepsDone.store(p.done, std::memory_order_relaxed);
        stepsTotal.store(p.total, std::memory_order_relaxed);
        phase.store(p.phase, std::memory_order_relaxed);
        return !stop.load(std::memory_order_relaxed);
    };
    QString error;
    SExportReport report;
    bool written = false;
    // The lambda captures locals by reference; the wait below keeps them alive until the thread
    // has ended.
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { written = WriteExport(format, list, title, path, &error, progress, &report); }));
    // A local event loop keeps the GUI processing events, including the dialog and timer, until
    // the thread's finished signal quits it.
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);

    std::unique_ptr<QProgressDialog> progressDialog;
    QTimer ticker;
    // Lists at or below progressRows get no dialog or timer; the loop still runs until the worker
    // finishes.
    if (list.rowCount() > hooks.progressRows) {
        progressDialog = std::make_unique<QProgressDialog>(parent);
        progressDialog->setObjectName(QStringLiteral("exportProgress"));
        progressDialog->setWindowModality(Qt::WindowModal);
        // The dialog appears only if the export is still running after 500 ms.
        progressDialog->setMinimumDuration(500);
        const QString name = QFileInfo(path).fileName();
        auto show = [&, name] {
            // After Cancel the dialog is left alone, so its label stops changing while the writer
            // winds down.
            if (stop)
                return;
            const int done = stepsDone.load();
            // max(1, …) keeps the range non-empty when a phase reports a total of 0.
            const int total = std::max(1, stepsTotal.load());
            progressDialog->setLabelText(ExportProgressText(
                {static_cast<SExportProgress::EPhase>(phase.load()), done, stepsTotal.load()}, format, name));
            // Each step has a bar of its own; it is full only once the file is written.
            progressDialog->setRange(0, total);
            // With QProgressDialog's default autoReset and autoClose, reaching the maximum would
            // reset and hide the dialog. Holding done at total - 1 shows, e.g., 299999 of 300000
            // instead.
            progressDialog->setValue(std::min(done, total - 1));
        };
        show();
        // Cancel only sets the flag. The worker sees it at its next progress call, and the writer
        // then returns false with an empty error.
        QObject::connect(progressDialog.get(), &QProgressDialog::canceled, &loop, [&] { stop = true; });
        // The label is polled every 100 ms on the GUI thread rather than signalled from the
        // worker, so the widget is touched only on its own thread.
        QObject::connect(&ticker, &QTimer::timeout, progressDialog.get(), show);
        ticker.start(100);
    }
    worker->start();
    loop.exec();
    // finished can arrive before the thread has fully ended. Waiting makes written, error and
    // report final, and keeps the QThread from being destroyed while it runs.
    worker->wait();
    ticker.stop();
    // Destroying the dialog closes it before any message box below appears.
    progressDialog.reset();
    if (!written) {
        // An empty reason means the operator stopped it in the progress dialog.
        if (!error.isEmpty())
            showError(
                hooks, parent,
                QCoreApplication::translate("ExportCommand", "The workbook could not be saved as %1.\n%2")
                    .arg(QDir::toNativeSeparators(path), error));
        return 0;
    }

    // The question in the same words in every language, after what the format changed.
    QString changed = ExportReportText(report);
    if (!changed.isEmpty())
        changed += QStringLiteral("\n\n");
    // The open is attempted only after a Yes; a failed open is reported, but the file stays
    // written.
    if (ask(hooks, parent,
            changed + QStringLiteral("导出报表保存于") + QDir::toNativeSeparators(path) +
                QStringLiteral("是否打开?")) &&
        !openFile(hooks, path))
        showError(hooks, parent,
                  QCoreApplication::translate("ExportCommand",
                                              "%1 is saved, but the system has no program to open it.")
                      .arg(QDir::toNativeSeparators(path)));
    // 1 is returned whether the operator opened the file or not.
    return 1;
}
