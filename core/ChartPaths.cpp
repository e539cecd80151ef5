/*
 * Builds an account's chart folders and the file names of a symbol's series, and turns the
 * server's symbol into a name that cannot leave its folder. historyFileName and settingsFileName
 * pass the symbol through encodeSymbol and give empty when it is refused. parseHistoryFileName
 * undoes historyFileName through decodeSymbol, which only takes a name that encodeSymbol would
 * give.
 */
#include "ChartPaths.h"

#include "AccountPaths.h"

#include <QByteArray>

namespace {
// Room for "_<period>.csf" and the temporary suffix of an atomic rewrite
// within the usual limit of 255 bytes for one file name.
constexpr int MaxEncodedBytes = 200;
} // namespace

QString ChartPaths::accountSubfolder(const QString& serverName, qint64 login, const char* name)
{
    const QString folder = AccountPaths::accountFolder(serverName, login);
    // An empty account folder stays empty, so a refused account never turns into a bare
    // "ChartHistory" path.
    return folder.isEmpty() ? folder : folder + QLatin1Char('/') + QLatin1String(name);
}

QString ChartPaths::historyFolder(const QString& serverName, qint64 login)
{
    return accountSubfolder(serverName, login, "ChartHistory");
}

QString ChartPaths::settingsFolder(const QString& serverName, qint64 login)
{
    return accountSubfolder(serverName, login, "ChartSettings");
}

QString ChartPaths::historyFileName(const QString& symbol, int period)
{
    const QString name = encodeSymbol(symbol);
    return name.isEmpty() ? name : QStringLiteral("%1_%2").arg(name, QString::number(period));
}

QString ChartPaths::settingsFileName(const QString& symbol, int period)
{
    const QString name = encodeSymbol(symbol);
    return name.isEmpty() ? name : QStringLiteral("%1_%2.csf").arg(name, QString::number(period));
}

bool ChartPaths::parseHistoryFileName(const QString& fileName, QString* symbol, int* period)
{
    // The split is at the last "_", so "AB_C_60" gives the encoded symbol "AB_C" and the period
    // "60". An empty part before it, as in "_60", fails in decodeSymbol.
    const int split = fileName.lastIndexOf(QLatin1Char('_'));
    if (split < 0)
        return false;
    const QString name = decodeSymbol(fileName.left(split));
    if (name.isEmpty())
        return false;
    *symbol = name;
    *period = fileName.mid(split + 1).toInt();
    return true;
}

QString ChartPaths::encodeSymbol(const QString& symbol)
{
    QString encoded;
    encoded.reserve(symbol.size());
    for (const QChar c : symbol) {
        if (AccountPaths::mustEncode(c))
            encoded += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            encoded += c;
    }
    // The limit counts UTF-8 bytes, not characters. A name over it is refused whole rather than
    // cut, so two long symbols never share one file.
    return encoded.toUtf8().size() > MaxEncodedBytes ? QString() : encoded;
}

QString ChartPaths::decodeSymbol(const QString& encoded)
{
    if (encoded.isEmpty())
        return QString();
    const QString symbol = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8()));
    // Only the spelling that encodeSymbol gives is taken. "%41" decodes to "A", which encodes back
    // as "A", and a lowercase "%2f" encodes back as "%2F", so both are refused.
    return encodeSymbol(symbol) == encoded ? symbol : QString();
}
