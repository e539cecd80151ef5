/*
 * Keeps the per-symbol counter of drawn-object ids in QSettings under "<symbol>_objects" and
 * chooses the next id. stored accepts only a valid id or a literal "0", removes anything else with
 * a journal line and returns 0; store clamps to 0..MaxId.
 */
#include "ChartObjectCounter.h"

#include "ChartObjectData.h"
#include "Logger.h"

#include <QSettings>
#include <algorithm>

QString ChartObjectCounter::key(const QString& symbol)
{
    return QStringLiteral("%1_objects").arg(symbol);
}

int ChartObjectCounter::stored(const QString& symbol)
{
    QSettings settings(QStringLiteral("Orvanta"), QStringLiteral("Client"));
    const QVariant value = settings.value(key(symbol));
    if (!value.isValid())
        return 0;
    const QString text = value.toString().trimmed();
    int id = 0;
    if (ChartObjectData::readId(text, &id) == ChartObjectData::IdState::Valid)
        return id;
    // Other text, for example "-3", "abc" or "1000000000", ends here: it is removed and 0 is
    // returned.
    if (text == QLatin1String("0"))
        return 0;
    settings.remove(key(symbol));
    Logger::instance()->log(
        QStringLiteral("Terminal"),
        LogText(QT_TRANSLATE_NOOP("Journal", "The drawn-object counter of %1 (\"%2\") is outside 0..%3; it was reset."),
                {symbol, text.left(40), QString::number(ChartObjectData::MaxId)}));
    return 0;
}

void ChartObjectCounter::store(const QString& symbol, int value)
{
    QSettings(QStringLiteral("Orvanta"), QStringLiteral("Client"))
        .setValue(key(symbol), std::clamp(value, 0, ChartObjectData::MaxId));
}

int ChartObjectCounter::nextId(int highest, const std::function<bool(int)>& taken)
{
    // For example, highest 41 gives 42 and highest -5 gives 1. At MaxId the search starts from 1,
    // and when every id below MaxId is taken, MaxId is returned.
    if (highest < ChartObjectData::MaxId)
        return std::max(highest, 0) + 1;
    // Only ever reached by a counter at its bound: the registry holds a
    // bounded number of objects, so a free id comes early.
    for (int id = 1; id < ChartObjectData::MaxId; ++id) {
        if (!taken(id))
            return id;
    }
    return ChartObjectData::MaxId;
}
