#include "AccountWorkspace.h"

#include "SessionState.h"
#include "ChartWindowManager.h"
#include "Logger.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "WorkspaceFiles.h"

AccountWorkspace::AccountWorkspace(TerminalContext* context, ChartWindowManager* chartWindows, const Layout& layout)
    : context(context)
    , chartWindows(chartWindows)
    , layout(layout)
{}

void AccountWorkspace::saveWorkspace(qint64 login, const QString& name, const QString& serverUrl,
                                     const QStringList& symbols) const
{
    const WorkspaceFiles files = WorkspaceFiles::forAccount(name, login);
    if (!files.isValid())
        return;
    files.writeLogin(login, serverUrl);
    // An empty list means the account's symbols are not known yet (a login
    // has just cleared them): the saved list stands.
    if (!symbols.isEmpty())
        files.writeSymbols(symbols);
    // Once the session has ended its windows are closed: the lines saved
    // at the logout stand.
    if (context->session()->isLoggedIn())
        files.writeCharts(chartWindows->workspaceCharts());
    files.writeLayout(layout.geometry());
    files.writeWindowState(layout.state());
}

void AccountWorkspace::restoreWorkspace(qint64 login, const QString& name, Windows windows) const
{
    if (windows == KeepOpenWindows)
        chartWindows->reloadAll();
    const WorkspaceFiles files = WorkspaceFiles::forAccount(name, login);
    if (!files.isValid() || !files.exists())
        return;
    const std::optional<QStringList> symbols = files.readSymbols();
    if (symbols)
        context->symbolStore()->setMarketWatchSymbols(*symbols, false);
    if (windows == KeepOpenWindows)
        return;
    if (const std::optional<QList<WorkspaceChart>> charts = files.readCharts())
        restoreCharts(login, name, *charts, symbols.value_or(QStringList()));
    if (const std::optional<QByteArray> saved = files.readLayout())
        layout.restoreGeometry(*saved);
    // Damaged state bytes can crash Qt's restore, at every start: only bytes
    // that match the checksum saved with them are restored.
    QString problem;
    if (const std::optional<QByteArray> state = files.readWindowState(&problem))
        layout.restoreState(*state);
    else if (!problem.isEmpty())
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            LogText(QT_TRANSLATE_NOOP("Journal", "The saved window state of account %1 on %2 was skipped: %3"),
                    {QString::number(login), name, problem})
                .withWordAt(2));
}

// A damaged or hostile "charts" file must not open hundreds of windows:
// only symbols of the account's list and periods the terminal has, each
// window once, a bounded number.
void AccountWorkspace::restoreCharts(qint64 login, const QString& name, const QList<WorkspaceChart>& saved,
                                     const QStringList& symbols) const
{
    const WorkspaceChart::Selection selection = WorkspaceChart::selectForRestore(saved, symbols);
    chartWindows->restoreCharts(selection.charts);
    if (selection.unknownPeriods > 0)
        Logger::instance()->log(QStringLiteral("Terminal"),
                                LogText(QT_TRANSLATE_NOOP("Journal", "%1 saved chart windows of account %2 on %3 were "
                                                                     "left out: their period is not one the terminal "
                                                                     "has."),
                                        {QString::number(selection.unknownPeriods), QString::number(login), name}));
    const int left = selection.unknownSymbols + selection.beyondLimit;
    if (left > 0)
        Logger::instance()->log(
            QStringLiteral("Terminal"),
            LogText(QT_TRANSLATE_NOOP("Journal", "%1 saved chart windows of account %2 on %3 were not "
                                                 "reopened: %4 for symbols not in the symbol list, %5 "
                                                 "beyond the limit of %6 windows."),
                    {QString::number(left), QString::number(login), name, QString::number(selection.unknownSymbols),
                     QString::number(selection.beyondLimit), QString::number(WorkspaceChart::MaxRestored)}));
}

void AccountWorkspace::saveOpenCharts() const
{
    const QList<WorkspaceChart> charts = chartWindows->workspaceCharts();
    const qint64 login = context->session()->login();
    const QString name = context->session()->serverName();
    if (login <= 0 || name.isEmpty() || charts.isEmpty())
        return;
    const WorkspaceFiles files = WorkspaceFiles::forAccount(name, login);
    if (files.isValid())
        files.writeCharts(charts);
}
