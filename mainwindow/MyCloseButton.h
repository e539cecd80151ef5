#pragma once

#include <QPushButton>

// A "Close" button for one position or pending order: a click (left button,
// as every push button) reports the ticket and type (1 position, 2 pending
// order) it was built with. Tickets are 64-bit, as on the wire.
class MyCloseButton : public QPushButton
{
    Q_OBJECT

public:
    MyCloseButton(const QString& symbol, qint64 ticket, int type, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    qint64 ticket() const { return m_ticket; }
    int type() const { return m_type; }

signals:
    void clicked(qint64 ticket, int type);

private slots:
    void onClicked();

private:
    QString m_symbol;
    qint64 m_ticket;
    int m_type;
};
