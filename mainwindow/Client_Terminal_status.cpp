// Connection status of the main window's status bar: the window's calls into
// its ConnectionStatusBar, and the actions that follow the login state.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AppConstants.h"
#include "ConnectionStatusBar.h"

#include <QMediaPlayer>

void Client_Terminal::setConnectionStatus(const QString& text, const QColor& colour)
{
    connectionBar->setConnectionStatus(text, colour);
}

void Client_Terminal::resetLatencyLabel(const QString& text)
{
    connectionBar->resetLatencyLabel(text);
}

void Client_Terminal::setLatencyHost(const QString& host)
{
    connectionBar->setLatencyHost(host);
}

QString Client_Terminal::latencyHost() const
{
    return connectionBar->latencyHost();
}

void Client_Terminal::setLatencyCommand(const QString& program, const QStringList& arguments)
{
    connectionBar->setLatencyCommand(program, arguments);
}

void Client_Terminal::onWebsocketClosed()
{
    playSound(disconnectedSound);
}

void Client_Terminal::updateComponents(bool isLogin)
{
    ui->actionConnect->setEnabled(!isLogin);
    ui->actionDisconnect->setEnabled(isLogin);
    ui->actionChangePassword->setEnabled(isLogin && !isInvestorLogin);
}
