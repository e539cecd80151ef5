#pragma once

#include "LogText.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>

// The journal's rows: time, source and message of the newest messages, in
// time order. A row is kept compact (the message packed in one array: a
// template by address and its values as UTF-8; the time as a date-time and
// no texts made ahead), for a full journal holds many rows and a printing
// script fills it a thousand rows a second; cell texts are made, in the
// language of the moment, when the view asks for them.
class JournalModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { TimeColumn, SourceColumn, MessageColumn, ColumnCount };

    explicit JournalModel(int maxRows, QObject* parent = nullptr);

    // Adds one message after every row not later than `time` (so messages of
    // the same millisecond keep their order), then drops the oldest rows
    // beyond the cap.
    void addRow(const QDateTime& time, const QString& source, const LogText& message);
    void addRow(const QDateTime& time, const QString& source, const QString& message);
    void setHeaderTexts(const QStringList& texts);
    // Sources and messages are shown translated: views read them anew.
    void retranslate();

    static QString timeText(const QDateTime& time);
    // A row's source as shown: in the language installed.
    static QString sourceText(const QString& source);
    // The sources the program logs under, as shown.
    static QStringList knownSourceTexts();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row
    {
        QDateTime time;
        qint64 orderKey;    // the local wall-clock time in milliseconds: the order of the time texts
        QString source;     // shared with the logger's title, not copied
        QByteArray message; // LogText::packed()
    };

    static QString messageText(const Row& row);

    static qint64 orderKeyOf(const QDateTime& time);
    int rowForKey(qint64 key) const;
    void dropOldestRows();

    const int m_maxRows;
    std::deque<Row> m_rows;
    QStringList m_headerTexts;
};
