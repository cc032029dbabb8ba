// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/IntegrityCommandLine.h"

#include "integrity/IntegrityCheck.h"
#include "records/ListExport.h"
#include "records/TableSource.h"
#include "settings/Language.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/AuditTrail.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTranslator>

#include <memory>

namespace {

// The stored interface language's translator and code page, as the program uses them.
int installLanguage(std::unique_ptr<QTranslator>& translator)
{
    // Resolves the interface language the same way the export command does when --language is
    // absent.
    CSettingsStore store;
    const int language = ResolveLanguage(
        store.GetProfileInt(Keys::kSection, Keys::kLanguage, Defaults::kLanguage), QLocale::system());
    // The translator goes into the caller's pointer so that it stays alive while the caller prints
    // translated text. Destroying it early would leave an installed translator dangling.
    translator = std::make_unique<QTranslator>();
    if (translator->load(
            QStringLiteral(":/i18n/tarelog_%1").arg(TranslationSuffix(static_cast<ELanguage>(language)))))
        QCoreApplication::installTranslator(translator.get());
    // The code page is returned so the caller can open the database to match the language.
    return CodePageForLanguage(static_cast<ELanguage>(language));
}

bool validDate(const QString& text)
{
    // Requires the full zero-padded form, so later string comparisons of two dates order them as
    // dates.
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QString who(const SAuditEntry& e)
{
    // Shows the full name with the login in brackets, or only the login when no full name is
    // stored.
    return e.fullName.isEmpty() ? e.login : QStringLiteral("%1 (%2)").arg(e.fullName, e.login);
}

// What an entry did, in words.
QString what(const SAuditEntry& e)
{
    // For a sealing entry, newValue holds the count of readings sealed, and it drives the %n
    // plural form.
    if (e.action == QLatin1String(kAuditSealed))
        return QCoreApplication::translate("AuditCommand", "%n older reading(s) sealed", nullptr,
                                           e.newValue.toInt());
    if (e.action == QLatin1String(kAuditCorrected))
        return QCoreApplication::translate("AuditCommand", "reading %1: %2 corrected from “%3” to “%4”")
            .arg(e.readingId)
            .arg(e.field, e.oldValue, e.newValue);
    if (e.action == QLatin1String(kAuditDeleted))
        return QCoreApplication::translate("AuditCommand", "reading %1 deleted").arg(e.readingId);
    if (e.action == QLatin1String(kAuditMarkedDeleted))
        return QCoreApplication::translate("AuditCommand", "reading %1 marked deleted").arg(e.readingId);
    if (e.action == QLatin1String(kAuditSetting))
        return QCoreApplication::translate("AuditCommand", "setting %1 changed from “%2” to “%3”")
            .arg(e.field, e.oldValue, e.newValue);
    // An action not listed here is shown by its stored name, untranslated.
    return e.action;
}

// The trail as a table for the CSV writer: one row per entry, every column of it.
class CAuditTable final : public ITableSource
{
public:
    // Holds a reference, not a copy: the entry list must outlive the table, as it does inside
    // RunAuditCommand.
    explicit CAuditTable(const QList<SAuditEntry>& entries)
        : m_entries(entries)
    {
    }
    // 14 matches the 14 headings below and the switch: cases 0 to 12 plus the default for column
    // 13.
    int columnCount() const override { return 14; }
    QString headerText(int column) const override
    {
        static const char* const names[] = {"ID",      "At",           "Login",  "Full name",  "Action",
                                            "Reading", "Field",        "Before", "After",      "Reason",
                                            "Content", "Reading seal", "Seal",   "Description"};
        // The column must be 0 to 13; the array is indexed without a bounds check.
        return QString::fromLatin1(names[column]);
    }
    int rowCount() const override { return static_cast<int>(m_entries.size()); }
    QString cellText(int row, int column) const override
    {
        const SAuditEntry& e = m_entries.at(row);
        switch (column) {
        case 0:
            return QString::number(e.id);
        case 1:
            return e.at;
        case 2:
            return e.login;
        case 3:
            return e.fullName;
        case 4:
            return e.action;
        case 5:
            // A reading id of 0 or less means the entry concerns no reading, so the cell is left
            // empty.
            return e.readingId > 0 ? QString::number(e.readingId) : QString();
        case 6:
            return e.field;
        case 7:
            return e.oldValue;
        case 8:
            return e.newValue;
        case 9:
            return e.reason;
        case 10:
            return e.content;
        case 11:
            return e.readingSeal;
        case 12:
            return e.seal;
        default:
            // Column 13 and any higher column give the translated description of the entry.
            return what(e);
        }
    }

private:
    const QList<SAuditEntry>& m_entries;
};

} // namespace

// Accepts at most one bare argument, the file; with none it checks Tarelog.db in the working
// directory.
int RunVerifyCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString usage = QStringLiteral("usage: tarelog verify [FILE]\n");
    QString path;
    for (const QString& a : args) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usage;
            return 0;
        }
        // Any option other than help, and any second file, is refused with exit code 2.
        if (a.startsWith(QLatin1String("--")) || !path.isEmpty()) {
            err << "tarelog verify: unexpected argument " << a << "\n" << usage;
            return 2;
        }
        path = a;
    }
    if (path.isEmpty())
        path = QStringLiteral("Tarelog.db");
    std::unique_ptr<QTranslator> translator;
    // Called before opening, because the language decides the code page the file is read with.
    const int codePage = installLanguage(translator);
    // Read only: nothing in the file is created, set or written.
    DbConnection db = DbOpenReadOnly(path, codePage);
    if (!db) {
        err << "tarelog verify: cannot open " << QFileInfo(path).absoluteFilePath() << "\n";
        return 2;
    }
    // The report separates a file that cannot be read at all from one whose seals fail.
    const SIntegrityReport report = CheckIntegrity(db.get());
    // An unreadable file gives exit code 2, the same as a missing one, and only the summary is
    // printed.
    if (!report.readable) {
        err << "tarelog verify: " << IntegritySummary(report) << "\n";
        return 2;
    }
    for (const QString& line : IntegrityFindingLines(report))
        out << line << "\n";
    out << IntegritySummary(report) << "\n";
    // Every finding has already been printed, so the exit code alone tells scripts whether all is
    // intact.
    return report.intact() ? 0 : 1;
}

// Every argument is an option taking a value; a bare word is refused, unlike in export. Either
// date may be left out.
int RunAuditCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString usage =
        QStringLiteral("usage: tarelog audit [--from YYYY-MM-DD --to YYYY-MM-DD] [--csv FILE]\n");
    QString from, to, csv;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usage;
            return 0;
        }
        const bool takesValue =
            a == QLatin1String("--from") || a == QLatin1String("--to") || a == QLatin1String("--csv");
        if (!takesValue) {
            err << "tarelog audit: unexpected argument " << a << "\n" << usage;
            return 2;
        }
        if (i + 1 >= args.size()) {
            err << "tarelog audit: " << a << " needs a value\n" << usage;
            return 2;
        }
        // The next line assigns through a reference picked by the option name, so the last repeat
        // of an option wins.
        const QString v = args.at(++i);
        (a == QLatin1String("--from") ? from : a == QLatin1String("--to") ? to : csv) = v;
    }
    // Dates are optional, but when given they must have the full form; the range test then runs
    // only when both are present.
    if ((!from.isEmpty() && !validDate(from)) || (!to.isEmpty() && !validDate(to))) {
        err << "tarelog audit: --from and --to want dates as YYYY-MM-DD\n" << usage;
        return 2;
    }
    if (!from.isEmpty() && !to.isEmpty() && from > to) {
        err << "tarelog audit: --from " << from << " is after --to " << to << "\n";
        return 2;
    }
    std::unique_ptr<QTranslator> translator;
    const int codePage = installLanguage(translator);
    // Read only, so auditing never creates or changes Tarelog.db. Any failure to open is reported
    // as the file being absent.
    DbConnection db = DbOpenReadOnly(QStringLiteral("Tarelog.db"), codePage);
    if (!db) {
        err << "tarelog audit: there is no Tarelog.db in "
            << QFileInfo(QStringLiteral(".")).absoluteFilePath() << "\n";
        return 1;
    }
    QList<SAuditEntry> entries;
    // A "no such table" error is not a failure: the command goes on with the entries as they are,
    // rather than exiting with 1.
    if (const int rc = SelectAuditEntries(db.get(), from, to, &entries); rc != 0) {
        // A file no sealing Tarelog has opened has no trail: nothing to show.
        if (!DbLastError(db.get()).startsWith(QLatin1String("no such table"))) {
            err << "tarelog audit: " << DbLastError(db.get()) << "\n";
            return 1;
        }
    }
    if (!csv.isEmpty()) {
        // The table borrows entries, which live until the function returns.
        const CAuditTable table(entries);
        QString error;
        // The CSV gets no title line, only the headings and rows.
        if (!WriteExport(EExportFormat::Csv, table, QString(), csv, &error)) {
            err << "tarelog audit: " << error << "\n";
            return 1;
        }
        out << "wrote " << entries.size() << " entries to " << csv << "\n";
        return 0;
    }
    for (const SAuditEntry& e : entries) {
        // Each entry is one line of id, time, person and description, joined by two spaces, with
        // the reason added only when one was given.
        out << e.id << "  " << e.at << "  " << who(e) << "  " << what(e);
        if (!e.reason.isEmpty())
            out << "  " << QCoreApplication::translate("AuditCommand", "reason: %1").arg(e.reason);
        out << "\n";
    }
    return 0;
}
