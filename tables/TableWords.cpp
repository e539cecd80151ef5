/*
 * Marks the tables' fixed words for translation and translates such an English word at display
 * time in the "TableWords" context.
 */
#include "TableWords.h"

#include <QCoreApplication>

namespace {

// Words the tables write besides the order types of the protocol.
const char* const tableWords[] = {
    QT_TRANSLATE_NOOP("TableWords", "buy"),      QT_TRANSLATE_NOOP("TableWords", "sell"),
    QT_TRANSLATE_NOOP("TableWords", "balance"),  QT_TRANSLATE_NOOP("TableWords", "credit"),
    QT_TRANSLATE_NOOP("TableWords", "charge"),   QT_TRANSLATE_NOOP("TableWords", "started"),
    QT_TRANSLATE_NOOP("TableWords", "placed"),   QT_TRANSLATE_NOOP("TableWords", "canceled"),
    QT_TRANSLATE_NOOP("TableWords", "partial"),  QT_TRANSLATE_NOOP("TableWords", "filled"),
    QT_TRANSLATE_NOOP("TableWords", "rejected"), QT_TRANSLATE_NOOP("TableWords", "expired"),
    QT_TRANSLATE_NOOP("TableWords", "Placed"),   QT_TRANSLATE_NOOP("TableWords", "Summary"),
};

} // namespace

namespace TableWords {

QString shown(const QString& english)
{
    // Keeps the otherwise unreferenced array, which exists only so that translation tools find the
    // words, from drawing an unused-variable warning.
    Q_UNUSED(tableWords);
    // An empty text is returned without a lookup.
    if (english.isEmpty())
        return english;
    return QCoreApplication::translate("TableWords", english.toUtf8().constData());
}

} // namespace TableWords
