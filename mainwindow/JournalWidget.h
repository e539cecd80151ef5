#pragma once

#include "LogText.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QWidget>

class JournalModel;
class Logger;
class QTableView;

// The "Journal" tab: every message of the application log as it is logged,
// oldest at the top. Only the newest MaxRows messages are kept on screen;
// the daily log file keeps them all.
class JournalWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxRows = 10000;

    // Shows the messages of the process-wide log.
    explicit JournalWidget(QWidget* parent = nullptr);
    // Shows the messages of `logger`.
    JournalWidget(Logger* logger, QWidget* parent);

    QTableView* table() const { return m_table; }

public slots:
    // Adds one message (`server` is the log title), in time order.
    void addItem(QDateTime time, QString server, QString message);
    // Adds one of the program's own lines, shown in the language of the moment.
    void addEntry(QDateTime time, QString server, LogText message);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setUpTable();
    void fitRowHeight();
    // The Source column as wide as the widest source known or shown.
    void fitSourceColumn();
    void fitSource(const QString& source);
    void setHeaderTexts();

    JournalModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QSet<QString> m_fittedSources; // sources whose width the column has taken
};
