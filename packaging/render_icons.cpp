// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program's icon into the PNG sizes of the desktop's icon theme:
//   tarelog-render-icons SVG OUTDIR SIZE...
// writes OUTDIR/SIZE/tarelog.png for each size. The SVG stays the one drawing
// of the icon; the PNGs are made from it at build time.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: tarelog-render-icons SVG OUTDIR SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "tarelog-render-icons: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    for (const QString& sizeText : args.mid(3)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "tarelog-render-icons: not a size: %s\n", qPrintable(sizeText));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter, QRectF(0, 0, size, size));
        }
        const QString dir = QStringLiteral("%1/%2").arg(args.at(2), sizeText);
        const QString file = dir + QStringLiteral("/tarelog.png");
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "tarelog-render-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
