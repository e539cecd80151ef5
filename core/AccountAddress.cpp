/*
 * Reduces a server address to one form so that sameServer can compare two addresses by their
 * normalized texts.
 */
#include "AccountAddress.h"

#include <QUrl>

QString AccountAddress::normalized(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("ws://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !url.query().isEmpty()
        || !url.fragment().isEmpty())
        return text.toLower();
    QString host = url.host().toLower();
    // QUrl gives an IPv6 host without brackets; they are put back.
    if (host.contains(QLatin1Char(':')))
        host = QStringLiteral("[%1]").arg(host);
    QString path = url.path();
    if (path == QLatin1String("/"))
        path.clear();
    return QStringLiteral("%1://%2:%3%4").arg(url.scheme().toLower(), host).arg(url.port(DefaultPort)).arg(path);
}

bool AccountAddress::sameServer(const QString& a, const QString& b)
{
    const QString left = normalized(a);
    // Two empty texts would be equal, but that is no match.
    return !left.isEmpty() && left == normalized(b);
}
