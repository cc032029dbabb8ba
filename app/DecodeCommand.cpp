// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DecodeCommand.h"

#include "capture/BurstReplay.h"
#include "settings/Language.h"
#include "store/TextCodec.h"

#include <QFile>

namespace {

// Runs the command-line decode. It parses the options into a line layout, a code page and a chunk
// size, reads every named printout file, and replays each file as one burst through CBurstReplay.
// For each file it writes one JSON line holding the committed slot names and values, which
// JsonQuote and jsonArray build by hand. Bad usage writes a message to err and returns 2; --help
// writes the usage to out and returns 0.
QString jsonArray(const std::array<QString, kSlotCount>& items)
{
    QString s = QStringLiteral("[");
    for (int i = 0; i < kSlotCount; ++i) {
        if (i)
            s += QLatin1Char(',');
        s += JsonQuote(items[i]);
    }
    return s + QLatin1Char(']');
}

bool parseInt(const QString& text, int& value)
{
    bool ok = false;
    // value is overwritten even when parsing fails (toInt gives 0 then); every caller returns at
    // once when this is false.
    value = text.toInt(&ok);
    return ok;
}

} // namespace

QString JsonQuote(const QString& text)
{
    QString s;
    s.reserve(text.size() + 2);
    s += QLatin1Char('"');
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"')
            s += QLatin1String("\\\"");
        else if (u == '\\')
            s += QLatin1String("\\\\");
        else if (u == '\n')
            s += QLatin1String("\\n");
        else if (u == '\r')
            s += QLatin1String("\\r");
        else if (u == '\t')
            s += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F)
            s += QString::asprintf("\\u%04x", u);
        else
            s += c;
    }
    s += QLatin1Char('"');
    return s;
}

int RunDecodeCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString usage = QStringLiteral("usage: tarelog decode [--skip N] [--types DIGITS] [--codepage "
                                         "936|950|1252|65001] [--chunk N] FILE...\n");
    SLineLayout layout;
    // The command line reads no settings: it runs in the system locale's language.
    const QLocale system = QLocale::system();
    int codePage = ScaleCodePage(0, ResolveLanguage(0, system), system);
    int chunk = 0;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // needValue consumes the next argument by advancing i, so an option's value is never also
        // read as a file name; an option given last reports that its value is missing.
        auto needValue = [&](QString& value) {
            if (i + 1 >= args.size()) {
                err << "tarelog decode: " << a << " needs a value\n" << usage;
                return false;
            }
            value = args.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--skip")) {
            if (!needValue(v))
                return 2;
            // A value that is not a whole number, or is negative, ends the run with 2.
            if (!parseInt(v, layout.skipLines) || layout.skipLines < 0) {
                err << "tarelog decode: --skip wants a whole number of lines, 0 or more, not \"" << v
                    << "\"\n";
                return 2;
            }
        } else if (a == QLatin1String("--types")) {
            if (!needValue(v))
                return 2;
            // The length must equal kSlotCount exactly, and each character's digit value becomes
            // that slot's type.
            if (v.size() != kSlotCount ||
                !std::all_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); })) {
                err << "tarelog decode: --types wants nine digits, one per slot (0 text, 1 number), not \""
                    << v << "\"\n";
                return 2;
            }
            for (int k = 0; k < kSlotCount; ++k)
                layout.lineType[k] = v.at(k).digitValue();
        } else if (a == QLatin1String("--codepage")) {
            if (!needValue(v))
                return 2;
            if (!parseInt(v, codePage) || !CTextCodec::isKnownCodePage(codePage)) {
                err << "tarelog decode: --codepage must be 936, 950, 1252 or 65001, not \"" << v << "\"\n";
                return 2;
            }
        } else if (a == QLatin1String("--chunk")) {
            if (!needValue(v))
                return 2;
            if (!parseInt(v, chunk) || chunk < 1) {
                err << "tarelog decode: --chunk wants a number of bytes, 1 or more, not \"" << v << "\"\n";
                return 2;
            }
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usage;
            return 0;
        } else if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            err << "tarelog decode: unknown option " << a << "\n" << usage;
            return 2;
        } else {
            files << a;
        }
    }
    if (files.isEmpty()) {
        err << "tarelog decode: no printout file given\n" << usage;
        return 2;
    }

    // Read every file first, so that a missing one stops the run before any output.
    QList<QByteArray> bursts;
    for (const QString& name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            err << "tarelog decode: cannot read " << name << ": " << f.errorString() << "\n";
            return 2;
        }
        bursts << f.readAll();
    }

    // The command line has no port and no timer: each file is a burst, committed at its end.
    CBurstReplay replay(layout, codePage);
    // Each file gives one output line, in command-line order, built from the committed copy of its
    // replay.
    for (const QByteArray& burst : bursts) {
        const SBurstCopy taken = replay.replay(burst, chunk).committed;
        out << "{\"names\":" << jsonArray(taken.lineNameAuto) << ",\"values\":" << jsonArray(taken.lineValue)
            << "}\n";
    }
    // The output is flushed before returning 0, so every line has reached the stream's device when
    // the caller goes on.
    out.flush();
    return 0;
}
