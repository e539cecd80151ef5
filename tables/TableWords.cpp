#include "TableWords.h"

#include <QCoreApplication>
#include <QTableWidget>

namespace {

constexpr int LineRole = TableWords::SourceRole + 1;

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
    Q_UNUSED(tableWords);
    if (english.isEmpty())
        return english;
    return QCoreApplication::translate("TableWords", english.toUtf8().constData());
}

void setWord(QTableWidgetItem* item, const QString& english)
{
    item->setData(SourceRole, english);
    item->setData(LineRole, QVariant());
    item->setText(shown(english));
}

void setText(QTableWidgetItem* item, const QString& text, const QString& english)
{
    item->setData(SourceRole, english);
    item->setData(LineRole, true);
    item->setText(text);
}

QString source(const QTableWidgetItem* item)
{
    const QVariant english = item->data(SourceRole);
    return english.isValid() ? english.toString() : item->text();
}

void retranslate(QTableWidget* table)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* item = table->item(row, column);
            if (item && item->data(SourceRole).isValid() && !item->data(LineRole).isValid())
                item->setText(shown(item->data(SourceRole).toString()));
        }
    }
}

} // namespace TableWords
