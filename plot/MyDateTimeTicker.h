#pragma once

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QVector>

#include <qcustomplot.h>

// Ticks of a chart's bottom axis, which plots bars at their index (so that
// nights and weekends leave no gaps): steps in whole bars, each tick labelled
// with the open time of the bar under it.
class MyDateTimeTicker : public QCPAxisTicker
{
public:
    MyDateTimeTicker();

    void setDateTimeFormat(const QString& format)
    {
        dateTimeFormat = format;
        labels.clear();
    }
    // Whose month names the labels use.
    void setNameLocale(const QLocale& locale)
    {
        nameLocale = locale;
        labels.clear();
    }
    // The open time of the next bar, in seconds since the epoch.
    void appendTimestamp(double seconds) { timestamps.append(seconds); }
    // Keeps the first `count` timestamps (bars after them are replaced).
    void keepTimestamps(int count)
    {
        if (count >= 0 && count < timestamps.size()) {
            timestamps.resize(count);
            labels.clear();
        }
    }
    int timestampCount() const { return timestamps.size(); }
    // The axis whose labels these are: with it, ticks lie far enough apart
    // for their labels not to run together, and the first label stays
    // inside the axis. Without it, ticks follow the tick count alone.
    void setLabelAxis(QCPAxis* axis) { labelAxis = axis; }

    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    // Bars that one label takes on the label axis, with room between two
    // labels; 0 when there is no such axis or it has no width yet.
    double barsPerLabel(const QCPRange& range);
    double labelWidth(double tick);

    QVector<double> timestamps;
    QPointer<QCPAxis> labelAxis;
    int subTickCount = 0;
    QString dateTimeFormat = QStringLiteral("hh:mm:ss\ndd.MM.yy");
    QLocale nameLocale = QLocale::c();
    // Labels by bar, as formatting a date and time is the costly part of a
    // replot's axes and a scroll or a new bar labels mostly the same bars.
    QHash<int, QString> labels;
};
