// Logs the number of lines given as the first argument and leaves main at
// once: every line must still reach the daily log.
#include "Logger.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    for (int i = 0; i < count; ++i)
        Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("line %1").arg(i));
    return 0;
}
