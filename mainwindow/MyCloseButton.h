#pragma once

#include <QPushButton>

// A "Close" button for one position or pending order: a click reports the
// ticket and type (1 position, 2 pending order) it was built with.
class MyCloseButton : public QPushButton
{
    Q_OBJECT

public:
    MyCloseButton(const QString& symbol, int ticket, int type, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    int ticket() const { return m_ticket; }
    int type() const { return m_type; }

signals:
    void clicked(int ticket, int type);

private slots:
    void onClicked();

private:
    QString m_symbol;
    int m_ticket;
    int m_type;
};
