// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ReportCommand.h"

#include "quality/LotReport.h"
#include "quality/LotReportPdf.h"
#include "store/LotReadings.h"
#include "store/Products.h"
#include "store/Readings.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

const char* const kUsage =
    "usage: tarelog report --product NAME [--lot VALUE] [--from YYYY-MM-DD --to YYYY-MM-DD]\n"
    "                      (--json | --pdf FILE)\n";

// Only checks that the text parses as a date in the yyyy-MM-dd format.
bool isDay(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace

// Looks at the raw arguments before they are parsed.
bool ReportWantsPdf(const QStringList& args)
{
    return args.contains(QStringLiteral("--pdf"));
}

int RunReportCommand(const QStringList& args, const SReportContext& context, QTextStream& out,
                     QTextStream& err)
{
    SLotQuery query;
    std::optional<QString> lot;
    bool json = false;
    QString pdf;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // --json is the only option without a value.
        if (a == QLatin1String("--json")) {
            json = true;
            continue;
        }
        const bool takesValue = a == QLatin1String("--product") || a == QLatin1String("--lot") ||
                                a == QLatin1String("--from") || a == QLatin1String("--to") ||
                                a == QLatin1String("--pdf");
        if (!takesValue) {
            err << "tarelog report: unknown argument \"" << a << "\"\n" << kUsage;
            return 2;
        }
        if (i + 1 >= args.size()) {
            err << "tarelog report: " << a << " needs a value\n" << kUsage;
            return 2;
        }
        const QString v = args.at(++i);
        if (a == QLatin1String("--product"))
            query.product = v;
        else if (a == QLatin1String("--lot"))
            lot = v;
        else if (a == QLatin1String("--from"))
            query.from = v;
        else if (a == QLatin1String("--to"))
            query.to = v;
        else
            pdf = v;
    }
    if (query.product.isEmpty()) {
        err << "tarelog report: --product is needed\n" << kUsage;
        return 2;
    }
    // Exactly one output is allowed. Both given makes true == true, neither makes false == false,
    // and either case is refused.
    if (json == !pdf.isEmpty()) {
        err << "tarelog report: give either --json or --pdf FILE\n" << kUsage;
        return 2;
    }
    // The range is all or nothing: one bound alone is refused, as is a bound that is not a date.
    if (query.from.isEmpty() != query.to.isEmpty() || (!query.from.isEmpty() && !isDay(query.from)) ||
        (!query.to.isEmpty() && !isDay(query.to))) {
        err << "tarelog report: --from and --to go together, as YYYY-MM-DD\n" << kUsage;
        return 2;
    }
    // The dates are compared as strings, so "2024-02-01" sorts after "2024-01-31", as it should.
    if (!query.from.isEmpty() && query.from > query.to) {
        err << "tarelog report: --from is after --to\n";
        return 2;
    }
    if (lot) {
        // A lot can only be chosen when the context names operator parameter 1, 2 or 3 as the lot.
        if (context.lotParameter < 1 || context.lotParameter > 3) {
            err << "tarelog report: no operator parameter names lots (choose one in the Products window)\n";
            return 2;
        }
        query.lotParameter = context.lotParameter;
        query.lotValue = *lot;
    }
    // Checked before opening, so a missing database is reported as missing.
    if (!QFileInfo::exists(QStringLiteral("Tarelog.db"))) {
        err << "tarelog report: there is no Tarelog.db in "
            << QFileInfo(QStringLiteral(".")).absoluteFilePath() << "\n";
        return 1;
    }
    DbConnection db = DbOpen(QStringLiteral("Tarelog.db"));
    if (!db) {
        err << "tarelog report: cannot open Tarelog.db\n";
        return 1;
    }
    // A file from before products has no table of them: every product is unknown there.
    if (CreateProductsTable(db.get()) != 0) {
        err << "tarelog report: " << DbLastError(db.get()) << '\n';
        return 1;
    }
    SLotData data;
    // Each load result is handled: unknown products and database errors both exit with 1.
    switch (LoadLot(db.get(), query, &data)) {
    case ELotLoad::Loaded:
        break;
    case ELotLoad::UnknownProduct:
        err << "tarelog report: no product \"" << query.product << "\"\n";
        return 1;
    case ELotLoad::Failed:
        err << "tarelog report: " << DbLastError(db.get()) << '\n';
        return 1;
    }
    // A lot that names a value no reading of the product holds is unknown.
    if (lot && data.readings.empty()) {
        err << "tarelog report: no reading of \"" << query.product << "\" in lot \"" << *lot << "\"\n";
        return 1;
    }
    if (json) {
        // The JSON goes to out as one compact line.
        out << QJsonDocument(LotJson(data)).toJson(QJsonDocument::Compact) << '\n';
        return 0;
    }
    QString error;
    // Writes the PDF with the station from the context, and any write error is reported with the
    // path.
    if (!WriteLotReportPdf(data, context.station, pdf, &error)) {
        err << "tarelog report: cannot write " << pdf << ": " << error << '\n';
        return 1;
    }
    return 0;
}
