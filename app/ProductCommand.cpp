// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProductCommand.h"

#include "capture/FillingCheck.h"
#include "store/Products.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

const char* const kUsage =
    "usage: tarelog product add NAME --nominal QN [--unit U] [--tare T] [--slot N] [--code C]\n"
    "                           [--tne E | --t1 L1 --t2 L2] [--upper U]\n"
    "       tarelog product list [--json]\n"
    "       tarelog product remove NAME\n";

// Accepts a comma as the decimal mark, so "1,5" reads as 1.5. Text that does not parse, or a value
// that is not finite, fails.
bool parseNumber(const QString& text, double* value)
{
    bool ok = false;
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    *value = plain.toDouble(&ok);
    return ok && std::isfinite(*value);
}

// An unset limit becomes JSON null rather than 0, so readers can tell "none" from zero.
QJsonValue optional(const std::optional<double>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Creates the products table if needed, so each subcommand can query it on an older file. On
// failure it prints the message and returns an empty connection, which callers turn into exit code
// 1.
DbConnection openFile(QTextStream& err)
{
    DbConnection db = DbOpen(QStringLiteral("Tarelog.db"));
    if (!db || CreateProductsTable(db.get()) != 0) {
        err << "tarelog product: cannot open Tarelog.db here\n";
        return {};
    }
    return db;
}

// The first argument is the name; the rest are option-value pairs. Everything is checked before
// the file is opened, so bad input never touches Tarelog.db.
int add(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) {
        err << "tarelog product add: the product needs a name\n" << kUsage;
        return 2;
    }
    SProduct p;
    p.name = args.first().trimmed();
    bool nominalGiven = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Every option takes a value, so a trailing option with nothing after it fails here,
        // whatever its name.
        if (i + 1 >= args.size()) {
            err << "tarelog product add: " << a << " needs a value\n" << kUsage;
            return 2;
        }
        const QString v = args.at(++i);
        double number = 0;
        // Each value is parsed as a number up front, but the failure is reported only for options
        // that want one. So "--unit kg" passes and "--tare kg" fails.
        const bool isNumber = parseNumber(v, &number);
        const auto needNumber = [&] {
            if (!isNumber)
                err << "tarelog product add: " << a << " wants a number, not \"" << v << "\"\n";
            return isNumber;
        };
        if (a == QLatin1String("--nominal")) {
            if (!needNumber())
                return 2;
            p.nominal = number;
            nominalGiven = true;
        } else if (a == QLatin1String("--unit")) {
            p.unit = v.trimmed();
        } else if (a == QLatin1String("--tare")) {
            if (!needNumber())
                return 2;
            p.tare = number;
        } else if (a == QLatin1String("--slot")) {
            bool ok = false;
            // toInt must accept the whole text: "3" passes, "3.5" fails.
            p.slot = v.toInt(&ok);
            if (!ok) {
                err << "tarelog product add: --slot wants 1 to 9, not \"" << v << "\"\n";
                return 2;
            }
        } else if (a == QLatin1String("--code")) {
            p.code = v;
        } else if (a == QLatin1String("--tne")) {
            if (!needNumber())
                return 2;
            p.tne = number;
        } else if (a == QLatin1String("--t1")) {
            if (!needNumber())
                return 2;
            p.t1 = number;
        } else if (a == QLatin1String("--t2")) {
            if (!needNumber())
                return 2;
            p.t2 = number;
        } else if (a == QLatin1String("--upper")) {
            if (!needNumber())
                return 2;
            p.upper = number;
        } else {
            err << "tarelog product add: unknown argument \"" << a << "\"\n" << kUsage;
            return 2;
        }
    }
    // The nominal quantity is the one option without a default.
    if (!nominalGiven) {
        err << "tarelog product add: --nominal is needed\n" << kUsage;
        return 2;
    }
    // ProductProblem judges the whole product, including how the limit options combine, and any
    // problem it names gives exit code 2.
    if (const QString problem = ProductProblem(p); !problem.isEmpty()) {
        err << "tarelog product add: " << problem << '\n';
        return 2;
    }
    DbConnection db = openFile(err);
    if (!db)
        return 1;
    SProduct existing;
    bool found = false;
    // The name is looked up first, so an existing product is refused with exit code 1 rather than
    // being saved again.
    if (SelectProduct(db.get(), p.name, &existing, &found) != 0) {
        err << "tarelog product add: " << DbLastError(db.get()) << '\n';
        return 1;
    }
    if (found) {
        err << "tarelog product add: there is a product \"" << p.name << "\" already\n";
        return 1;
    }
    if (SaveProduct(db.get(), p) != 0) {
        err << "tarelog product add: " << DbLastError(db.get()) << '\n';
        return 1;
    }
    // Echoes the T1 and T2 limits in force, computed from the saved product.
    const SFillLimits l = ProductLimits(p);
    out << p.name << ": T1 " << FormatQuantity(l.t1) << ' ' << p.unit << ", T2 " << FormatQuantity(l.t2)
        << ' ' << p.unit << '\n';
    return 0;
}

// Only --json is accepted. Without it each product prints as one tab-separated line.
int list(const QStringList& args, QTextStream& out, QTextStream& err)
{
    bool json = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--json")) {
            json = true;
        } else {
            err << "tarelog product list: unknown argument \"" << a << "\"\n" << kUsage;
            return 2;
        }
    }
    DbConnection db = openFile(err);
    if (!db)
        return 1;
    QList<SProduct> products;
    if (SelectProducts(db.get(), &products) != 0) {
        err << "tarelog product list: " << DbLastError(db.get()) << '\n';
        return 1;
    }
    if (json) {
        QJsonArray all;
        for (const SProduct& p : products)
            all.append(ProductJson(p));
        out << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
        return 0;
    }
    for (const SProduct& p : products) {
        const SFillLimits l = ProductLimits(p);
        out << p.name << '\t' << FormatQuantity(p.nominal) << ' ' << p.unit << "\tT1 " << FormatQuantity(l.t1)
            << "\tT2 " << FormatQuantity(l.t2);
        // The upper limit, a nonzero tare and a code are printed only when present, so lines can
        // differ in their number of fields.
        if (l.upper)
            out << "\tupper " << FormatQuantity(*l.upper);
        out << "\tslot " << p.slot;
        if (p.tare != 0)
            out << "\ttare " << FormatQuantity(p.tare);
        if (!p.code.isEmpty())
            out << "\tcode " << p.code;
        out << '\n';
    }
    return 0;
}

int remove(const QStringList& args, QTextStream& err)
{
    // Exactly one argument, the name; anything else prints the usage and returns 2.
    if (args.size() != 1) {
        err << kUsage;
        return 2;
    }
    DbConnection db = openFile(err);
    if (!db)
        return 1;
    bool removed = false;
    if (DeleteProduct(db.get(), args.first(), &removed) != 0) {
        err << "tarelog product remove: " << DbLastError(db.get()) << '\n';
        return 1;
    }
    // Removing a name that does not exist is an error (exit code 1), not a silent success.
    if (!removed) {
        err << "tarelog product remove: no product \"" << args.first() << "\"\n";
        return 1;
    }
    return 0;
}

} // namespace

// Stores the limits in force next to the fields. t1 and t2 are null when the limits are not valid,
// and tne and upper are null when unset.
QJsonObject ProductJson(const SProduct& p)
{
    const SFillLimits l = ProductLimits(p);
    QJsonObject o;
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("code"), p.code);
    o.insert(QStringLiteral("nominal"), p.nominal);
    o.insert(QStringLiteral("unit"), p.unit);
    o.insert(QStringLiteral("tare"), p.tare);
    o.insert(QStringLiteral("slot"), p.slot);
    o.insert(QStringLiteral("tne"), optional(l.tne));
    o.insert(QStringLiteral("tne_from_table"), l.tneFromTable);
    o.insert(QStringLiteral("t1"), l.valid ? QJsonValue(l.t1) : QJsonValue());
    o.insert(QStringLiteral("t2"), l.valid ? QJsonValue(l.t2) : QJsonValue());
    o.insert(QStringLiteral("upper"), optional(l.upper));
    return o;
}

int RunProductCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // With no arguments, value(0) is empty and the call falls through to the usage text and exit
    // code 2.
    const QString what = args.value(0);
    const QStringList rest = args.mid(1);
    if (what == QLatin1String("add"))
        return add(rest, out, err);
    if (what == QLatin1String("list"))
        return list(rest, out, err);
    if (what == QLatin1String("remove"))
        return remove(rest, err);
    err << kUsage;
    return 2;
}
