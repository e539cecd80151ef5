/*
 * Turns the push button's plain clicked signal into one that carries the ticket and type the
 * button was built with.
 */
#include "MyCloseButton.h"

MyCloseButton::MyCloseButton(const QString& symbol, qint64 ticket, int type, QWidget* parent)
    : QPushButton(QStringLiteral("Close"), parent)
    , m_symbol(symbol)
    , m_ticket(ticket)
    , m_type(type)
{
    connect(this, &QAbstractButton::clicked, this, &MyCloseButton::onClicked);
}

void MyCloseButton::onClicked()
{
    emit clicked(m_ticket, m_type);
}
