#include "app/DecodeCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc >= 2 && qstrcmp(argv[1], "decode") == 0) {
        QCoreApplication app(argc, argv);
        QStringList args = app.arguments().mid(2);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RunDecodeCommand(args, out, err);
    }
    std::fputs("tarelog: the window is not built yet; try 'tarelog decode FILE'\n", stderr);
    return 2;
}
