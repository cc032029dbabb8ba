// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ExportCommandLine.h"

#include "records/ListExport.h"
#include "records/RecordColumns.h"
#include "records/TableSource.h"
#include "settings/Language.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/Seals.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTranslator>

#include <algorithm>

namespace {

// The rows of a search, held compactly for the writer.
class CRecordTable final : public ITableSource
{
public:
    // Sizes the cell store to the heading count, so every row appended later must hold exactly
    // that many cells.
    explicit CRecordTable(const SRecordColumns& columns)
        : m_headings(columns.headings)
        , m_numberColumns(columns.numberColumns)
    {
        m_cells.setColumnCount(static_cast<int>(m_headings.size()));
    }
    // Copies the bytes of each cell view into the cell store, so the views may die once the search
    // callback returns. Rows are stored back to back, so a call must pass exactly columnCount()
    // cells or every later row shifts.
    void append(const std::vector<QByteArrayView>& cells)
    {
        for (const QByteArrayView& c : cells)
            m_cells.append(c.data(), c.size());
        ++m_rows;
    }
    // The column count comes from the headings, so the headings decide the width of every row.
    int columnCount() const override { return static_cast<int>(m_headings.size()); }
    // QStringList::value gives an empty heading for a column outside the list.
    QString headerText(int column) const override { return m_headings.value(column); }
    int rowCount() const override { return m_rows; }
    // Cells are read from one flat sequence: with 5 columns, row 2 column 1 is at 2 * 5 + 1 = 11.
    // The qsizetype cast makes the multiplication in the wider type.
    QString cellText(int row, int column) const override
    {
        return m_cells.at(static_cast<qsizetype>(row) * columnCount() + column);
    }
    // A column outside the flag list counts as text, not number.
    bool isNumberColumn(int column) const override { return m_numberColumns.value(column, false); }
    QStringList footer() const override { return m_footer; }
    void setFooter(const QStringList& footer) { m_footer = footer; }

private:
    QStringList m_footer;
    QStringList m_headings;
    QList<bool> m_numberColumns;
    CCellTable m_cells;
    int m_rows = 0;
};

// The length check demands the full zero-padded form, so "2024-3-5" is rejected even when the date
// itself exists.
bool validDate(const QString& text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace

// Reads the options in any order, checks them, opens the database in the working directory, runs
// the search and writes the file. Bad arguments return 2 and print nothing to out; trouble with
// the file or the search returns 1.
int RunExportCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString usage =
        QStringLiteral("usage: tarelog export --from YYYY-MM-DD --to YYYY-MM-DD [--keyword K] "
                       "[--language 1033|2052|3076] OUT.xls|OUT.xlsx|OUT.csv\n");
    QString from, to, keyword, path;
    int language = 0;
    // Each option that takes a value consumes the next argument. Anything else not starting with
    // "--" is the output path.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool takesValue = a == QLatin1String("--from") || a == QLatin1String("--to") ||
                                a == QLatin1String("--keyword") || a == QLatin1String("--language");
        if (takesValue) {
            if (i + 1 >= args.size()) {
                err << "tarelog export: " << a << " needs a value\n" << usage;
                return 2;
            }
            // The pre-increment skips the value, so the loop does not read it again as an option
            // or a path.
            const QString v = args.at(++i);
            if (a == QLatin1String("--from"))
                from = v;
            else if (a == QLatin1String("--to"))
                to = v;
            else if (a == QLatin1String("--keyword"))
                keyword = v;
            else {
                bool ok = false;
                // 0 stays free to mean "not given", because toInt fails and only the three listed
                // codes pass.
                language = v.toInt(&ok);
                if (!ok || (language != LangEnglish && language != LangSimplifiedChinese &&
                            language != LangTraditionalChinese)) {
                    err << "tarelog export: --language must be 1033, 2052 or 3076, not \"" << v << "\"\n";
                    return 2;
                }
            }
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usage;
            return 0;
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "tarelog export: unknown option " << a << "\n" << usage;
            return 2;
        } else if (path.isEmpty()) {
            // Only the first bare argument is taken as the path. A second one is an error, not a
            // silent overwrite.
            path = a;
        } else {
            err << "tarelog export: more than one output file given\n" << usage;
            return 2;
        }
    }
    // Both dates must pass before the from > to test below, because that test compares strings.
    // Only the fixed ten-character form makes string order match date order: "2024-02-01" >
    // "2024-01-31" both ways.
    if (!validDate(from) || !validDate(to)) {
        err << "tarelog export: --from and --to want dates as YYYY-MM-DD\n" << usage;
        return 2;
    }
    // The browser shows an empty list for such a range; asked for a file, say why there is none.
    if (from > to) {
        err << "tarelog export: --from " << from << " is after --to " << to << "\n";
        return 2;
    }
    if (path.isEmpty()) {
        err << "tarelog export: no output file given\n" << usage;
        return 2;
    }
    // The format comes from the suffix alone: "out.xlsx" picks the xlsx writer, and "out.txt"
    // yields no format and exit code 2.
    const std::optional<EExportFormat> format = ExportFormatForSuffix(path);
    if (!format) {
        err << "tarelog export: cannot tell the format of \"" << path
            << "\": the name must end in .xls, .xlsx or .csv\n"
            << usage;
        return 2;
    }
    // A missing database is reported with exit code 1, not 2, since the arguments themselves were
    // well formed.
    if (!QFileInfo::exists(QStringLiteral("Tarelog.db"))) {
        err << "tarelog export: there is no Tarelog.db in "
            << QFileInfo(QStringLiteral(".")).absoluteFilePath() << "\n";
        return 1;
    }

    CSettingsStore store;
    // With no --language, the stored setting and the system locale decide, as in the program's
    // interface.
    if (language == 0)
        language = ResolveLanguage(store.GetProfileInt(Keys::kSection, Keys::kLanguage, Defaults::kLanguage),
                                   QLocale::system());
    QTranslator translator;
    // If no translation is found, the translator is not installed and texts stay untranslated.
    if (translator.load(
            QStringLiteral(":/i18n/tarelog_%1").arg(TranslationSuffix(static_cast<ELanguage>(language)))))
        QCoreApplication::installTranslator(&translator);

    // The language also picks the code page the database is opened with, so --language changes how
    // stored text is read.
    DbConnection db =
        DbOpen(QStringLiteral("Tarelog.db"), CodePageForLanguage(static_cast<ELanguage>(language)));
    if (!db) {
        err << "tarelog export: cannot open Tarelog.db\n";
        return 1;
    }
    const SStoredSetup setup = LoadSetup(store);
    // The columns of the browser's list of this station's readings.
    const SRecordColumns columns = RecordColumns(setup.layout, false, false, true);
    CRecordTable table(columns);
    // Keeps the highest reading id seen, whatever order the search returns rows in.
    qint64 lastId = 0;
    const int rc = SearchRecords(db.get(), columns, from, to, keyword,
                                 [&](const std::vector<QByteArrayView>& cells, qint64 id) {
                                     table.append(cells);
                                     lastId = std::max(lastId, id);
                                     return true;
                                 });
    if (rc != 0) {
        err << "tarelog export: the search failed: " << DbLastError(db.get()) << "\n";
        return 1;
    }
    // The footer seals only the newest exported reading: for ids 7, 3 and 12 it uses the seal of
    // 12. An empty result gets no footer.
    if (lastId > 0)
        table.setFooter(SealFooter(lastId, SelectReadingSeal(db.get(), lastId)));
    QString error;
    // The title is built from the date range and passed to the writer together with the table.
    if (!WriteExport(*format, table, ExportTitle(from, to), path, &error)) {
        err << "tarelog export: " << error << "\n";
        return 1;
    }
    // The row count reported is the number of rows appended by the search callback.
    out << "wrote " << table.rowCount() << " rows to " << path << "\n";
    return 0;
}
