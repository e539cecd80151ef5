// The chart window's right-click menu: timeframes, the one-click panel,
// the indicators, the object list and the eight chart colours.
#include "SymbolChartWidget.h"

#include "ChartColorRole.h"
#include "ChartObjectListDialog.h"
#include "ChartTimeframe.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

namespace {
const QStringList timeframeLabels = {"M1", "M5", "M15", "M30", "H1", "H4", "D1", "W1", "MN"};

struct ColorEntry
{
    const char* text;
    const char* dialogTitle;
    ChartColorRole role;
};
const ColorEntry colorEntries[] = {
    {"Background Color", "Select Background Color", ChartColorRole::Background},
    {"Trend Line Color", "Select Line Color", ChartColorRole::Line},
    {"Bull Candle Color", "Select Candle Color", ChartColorRole::BullCandle},
    {"Bull Outline Color", "Select Candle Pen Color", ChartColorRole::BullOutline},
    {"Bear Candle Color", "Select Candle Color", ChartColorRole::BearCandle},
    {"Bear Outline Color", "Select Candle Pen Color", ChartColorRole::BearOutline},
    {"Grid Color", "Select Grid Color", ChartColorRole::Grid},
    {"Axis Color", "Select Axis Color", ChartColorRole::Axis},
};
} // namespace

QStringList SymbolChartWidget::indicatorMenuNames()
{
    return {"Adx", "Bollinger", "Commodity Channel Index", "MACD", "Momentum", "Moving Average",
            "Parabolic SAR", "Envelopes", "Alligator", "RSI", "Standard Deviation", "Force Index",
            "Williams' Percent Range", "Average True Range", "DeMarker", "Accumulation/Distribution",
            "On Balance Volume", "Bulls Power", "Bears Power", "Money Flow Index", "Relative Vigor Index"};
}

void SymbolChartWidget::buildContextMenu()
{
    menu = new QMenu(this);
    // Right presses belong to the price scaling; the menu opens on release.
    setContextMenuPolicy(Qt::PreventContextMenu);
    timeframeMenu = menu->addMenu(tr("Timeframes"));
    auto* group = new QActionGroup(timeframeMenu);
    group->setExclusive(true);
    const QString current = ChartTimeframe::label(m_period);
    for (const QString& label : timeframeLabels) {
        QAction* action = timeframeMenu->addAction(label);
        action->setCheckable(true);
        action->setChecked(label == current);
        group->addAction(action);
    }

    oneClickAction = menu->addAction(tr("One Click Trading"));
    oneClickAction->setCheckable(true);
    oneClickAction->setChecked(oneClickVisible);

    QMenu* indicators = menu->addMenu(tr("Indicators"));
    for (const QString& name : indicatorMenuNames()) {
        QAction* action = indicators->addAction(name);
        action->setCheckable(true);
        action->setEnabled(false); // until the indicator code hands in its hooks
        indicatorActions.append(action);
    }

    objectListAction = menu->addAction(tr("Object list"));

    QMenu* colours = menu->addMenu(tr("Change Colors"));
    for (const ColorEntry& entry : colorEntries)
        colorActions.insert(colours->addAction(tr(entry.text)), int(entry.role));
}

void SymbolChartWidget::setIndicatorMenuHooks(std::function<bool(const QString&)> shown,
                                              std::function<void(const QString&)> toggle)
{
    indicatorShown = std::move(shown);
    indicatorToggle = std::move(toggle);
    for (QAction* action : qAsConst(indicatorActions)) {
        action->setEnabled(bool(indicatorToggle));
        action->setChecked(indicatorShown && indicatorShown(action->text()));
    }
}

// A right press starts price scaling, so the mouse's menu opens at the
// release of a right click that did not drag (mouseReleaseEvent).
void SymbolChartWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Mouse)
        runContextMenu(event->globalPos());
}

void SymbolChartWidget::runContextMenu(const QPoint& globalPos)
{
    if (!menu)
        return;
    oneClickAction->setChecked(oneClickVisible);
    // The window may be closed while its menu is open (a session ends).
    const QPointer<SymbolChartWidget> alive(this);
    QAction* chosen = menu->exec(globalPos);
    if (alive)
        handleMenuAction(chosen);
}

// A dialog of this window runs on the heap as its child: when the window is
// deleted while the dialog is open (a session that ends closes every chart),
// the dialog goes with it. False when the window is gone, and then the
// caller must not touch it. The dialog is deleted at its next event turn.
bool SymbolChartWidget::runOwnedDialog(QDialog* dialog)
{
    const QPointer<SymbolChartWidget> alive(this);
    const QPointer<QDialog> guard(dialog);
    dialog->exec();
    if (guard)
        guard->deleteLater();
    return !alive.isNull();
}

void SymbolChartWidget::handleMenuAction(QAction* action)
{
    if (!action)
        return;
    if (action == oneClickAction) {
        setOneClickTradingVisible(action->isChecked());
        return;
    }
    if (action == objectListAction) {
        runOwnedDialog(new ChartObjectListDialog(this));
        return;
    }
    if (colorActions.contains(action)) {
        pickColor(colorActions.value(action));
        return;
    }
    keepPricePaneHalf();
    infoLabel->setText(action->text());
    if (indicatorActions.contains(action)) {
        if (indicatorToggle)
            indicatorToggle(action->text());
    } else {
        onTimeframeChanged(action);
    }
    // After a timeframe choice as well: the settings always hold what shows.
    recalculateIndicators();
    saveIndicatorSettings();
}

void SymbolChartWidget::pickColor(int role)
{
    QString title;
    for (const ColorEntry& entry : colorEntries) {
        if (int(entry.role) == role)
            title = tr(entry.dialogTitle);
    }
    auto* dialog = new QColorDialog(m_colors.at(role), this);
    dialog->setWindowTitle(title);
    QPointer<QColorDialog> guard(dialog);
    if (!runOwnedDialog(dialog) || !guard || guard->result() != QDialog::Accepted)
        return;
    const QColor chosen = guard->selectedColor();
    if (!chosen.isValid())
        return;
    switch (ChartColorRole(role)) {
    case ChartColorRole::Background: setBackgroundColor(chosen); break;
    case ChartColorRole::Axis: setAxisColor(chosen); break;
    case ChartColorRole::Line: setLineColor(chosen); break;
    case ChartColorRole::BullCandle: setBullCandleColor(chosen); break;
    case ChartColorRole::BearCandle: setBearCandleColor(chosen); break;
    case ChartColorRole::Grid: setGridColor(chosen); break;
    case ChartColorRole::BullOutline: setBullOutlineColor(chosen); break;
    case ChartColorRole::BearOutline: setBearOutlineColor(chosen); break;
    }
}

// The menu's check follows the window's period; a toolbar action leaves
// none of the menu's checked, as the toolbar shows the period itself.
void SymbolChartWidget::checkTimeframeAction(QAction* action)
{
    if (!timeframeMenu)
        return;
    const QList<QAction*> actions = timeframeMenu->actions();
    QActionGroup* group = actions.isEmpty() ? nullptr : actions.first()->actionGroup();
    if (group)
        group->setExclusive(false);
    for (QAction* own : actions)
        own->setChecked(own == action);
    if (group)
        group->setExclusive(true);
}
