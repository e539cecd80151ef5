#include "SimTradeServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// velmarix-sim: a simulated broker on the loopback address for trying the
// terminal and for tests. "--port 0" picks a free port; the chosen port is
// printed on the first line of standard output.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmarix-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated trade server on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption({QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Trade-server WebSocket port (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("9001"));
    parser.addOption(portOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    QTextStream err(stderr);
    if (!ok || port > 65535) {
        err << "velmarix-sim: invalid port " << parser.value(portOption) << '\n';
        return 2;
    }

    SimTradeServer tradeServer;
    if (!tradeServer.listen(QHostAddress::LocalHost, quint16(port))) {
        err << "velmarix-sim: cannot listen on 127.0.0.1:" << port << ": " << tradeServer.errorString() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << "velmarix-sim trade server on 127.0.0.1:" << tradeServer.port() << Qt::endl;
    return app.exec();
}
