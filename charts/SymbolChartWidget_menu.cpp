// The chart window's right-click menu: timeframes, the one-click panel,
// the indicators, the object list and the eight chart colours. Entries are
// known by what they carry in their data (a period, an indicator id), never
// by their text, which follows the language.
#include "SymbolChartWidget.h"

#include "ChartColorRole.h"
#include "ChartObjectListDialog.h"
#include "ChartTimeframe.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

namespace {
// The codes read the same as the tool bar's; a catalogue may still spell
// them out for its language.
struct TimeframeEntry
{
    int period;
    struct
    {
        const char* source;
        const char* meaning; // disambiguation for the translator
    } code;
};
const TimeframeEntry timeframeEntries[] = {
    {1, QT_TRANSLATE_NOOP3("SymbolChartWidget", "M1", "timeframe: 1 minute")},
    {5, QT_TRANSLATE_NOOP3("SymbolChartWidget", "M5", "timeframe: 5 minutes")},
    {15, QT_TRANSLATE_NOOP3("SymbolChartWidget", "M15", "timeframe: 15 minutes")},
    {30, QT_TRANSLATE_NOOP3("SymbolChartWidget", "M30", "timeframe: 30 minutes")},
    {60, QT_TRANSLATE_NOOP3("SymbolChartWidget", "H1", "timeframe: 1 hour")},
    {240, QT_TRANSLATE_NOOP3("SymbolChartWidget", "H4", "timeframe: 4 hours")},
    {1440, QT_TRANSLATE_NOOP3("SymbolChartWidget", "D1", "timeframe: 1 day")},
    {10080, QT_TRANSLATE_NOOP3("SymbolChartWidget", "W1", "timeframe: 1 week")},
    {ChartTimeframe::Monthly, QT_TRANSLATE_NOOP3("SymbolChartWidget", "MN", "timeframe: 1 month")},
};

struct ColorEntry
{
    const char* text;
    const char* dialogTitle;
    ChartColorRole role;
};
const ColorEntry colorEntries[] = {
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Background Color"),
     QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Background Color"), ChartColorRole::Background},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Trend Line Color"),
     QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Line Color"), ChartColorRole::Line},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Bull Candle Color"),
     QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Candle Color"), ChartColorRole::BullCandle},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Bull Outline Color"),
     QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Candle Pen Color"), ChartColorRole::BullOutline},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Bear Candle Color"),
     QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Candle Color"), ChartColorRole::BearCandle},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Bear Outline Color"),
     QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Candle Pen Color"), ChartColorRole::BearOutline},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Grid Color"), QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Grid Color"),
     ChartColorRole::Grid},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Axis Color"), QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Axis Color"),
     ChartColorRole::Axis},
};

QString translated(const char* source)
{
    return QCoreApplication::translate("SymbolChartWidget", source);
}
} // namespace

QStringList SymbolChartWidget::indicatorMenuNames()
{
    QStringList names;
    for (const IndicatorSpec& spec : indicators())
        names << spec.menuText;
    return names;
}

QString SymbolChartWidget::indicatorMenuText(const QString& id)
{
    const IndicatorSpec* spec = IndicatorTable::find(id);
    return spec ? translated(spec->menuText.toUtf8().constData()) : QString();
}

void SymbolChartWidget::buildContextMenu()
{
    menu = new QMenu(this);
    // Right presses belong to the price scaling; the menu opens on release.
    setContextMenuPolicy(Qt::PreventContextMenu);
    timeframeMenu = menu->addMenu(QString());
    auto* group = new QActionGroup(timeframeMenu);
    group->setExclusive(true);
    for (const TimeframeEntry& entry : timeframeEntries) {
        QAction* action = timeframeMenu->addAction(QString());
        action->setData(entry.period);
        action->setCheckable(true);
        // Every monthly period is the one MN entry.
        action->setChecked(ChartTimeframe::label(entry.period) == ChartTimeframe::label(m_period));
        group->addAction(action);
    }

    oneClickAction = menu->addAction(QString());
    oneClickAction->setCheckable(true);
    oneClickAction->setChecked(oneClickVisible);

    indicatorMenu = menu->addMenu(QString());
    for (const IndicatorSpec& spec : indicators()) {
        QAction* action = indicatorMenu->addAction(QString());
        action->setData(spec.id);
        action->setCheckable(true);
        action->setEnabled(false); // until the indicator code hands in its hooks
        indicatorActions.append(action);
    }

    objectListAction = menu->addAction(QString());

    colourMenu = menu->addMenu(QString());
    for (const ColorEntry& entry : colorEntries)
        colorActions.insert(colourMenu->addAction(QString()), int(entry.role));
    retranslateMenu();
}

// Sets every text of the menu in the current language.
void SymbolChartWidget::retranslateMenu()
{
    timeframeMenu->setTitle(tr("Timeframes"));
    for (QAction* action : timeframeMenu->actions()) {
        for (const TimeframeEntry& entry : timeframeEntries) {
            if (entry.period == action->data().toInt())
                action->setText(
                    QCoreApplication::translate("SymbolChartWidget", entry.code.source, entry.code.meaning));
        }
    }
    oneClickAction->setText(tr("One Click Trading"));
    indicatorMenu->setTitle(tr("Indicators"));
    for (QAction* action : qAsConst(indicatorActions))
        action->setText(indicatorMenuText(action->data().toString()));
    objectListAction->setText(tr("Object list"));
    colourMenu->setTitle(tr("Change Colors"));
    for (auto it = colorActions.cbegin(); it != colorActions.cend(); ++it) {
        for (const ColorEntry& entry : colorEntries) {
            if (int(entry.role) == it.value())
                it.key()->setText(translated(entry.text));
        }
    }
    if (infoAction) {
        infoLabel->setText(infoAction->text());
        infoLabel->adjustSize(); // translations run longer than the English
    }
}

void SymbolChartWidget::setIndicatorMenuHooks(std::function<bool(const QString&)> shown,
                                              std::function<void(const QString&)> toggle)
{
    indicatorShown = std::move(shown);
    indicatorToggle = std::move(toggle);
    for (QAction* action : qAsConst(indicatorActions)) {
        action->setEnabled(bool(indicatorToggle));
        action->setChecked(indicatorShown && indicatorShown(action->data().toString()));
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
    infoAction = action;
    infoLabel->setText(action->text());
    infoLabel->adjustSize();
    if (indicatorActions.contains(action)) {
        if (indicatorToggle)
            indicatorToggle(action->data().toString());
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
            title = translated(entry.dialogTitle);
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
    case ChartColorRole::Background:
        setBackgroundColor(chosen);
        break;
    case ChartColorRole::Axis:
        setAxisColor(chosen);
        break;
    case ChartColorRole::Line:
        setLineColor(chosen);
        break;
    case ChartColorRole::BullCandle:
        setBullCandleColor(chosen);
        break;
    case ChartColorRole::BearCandle:
        setBearCandleColor(chosen);
        break;
    case ChartColorRole::Grid:
        setGridColor(chosen);
        break;
    case ChartColorRole::BullOutline:
        setBullOutlineColor(chosen);
        break;
    case ChartColorRole::BearOutline:
        setBearOutlineColor(chosen);
        break;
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
