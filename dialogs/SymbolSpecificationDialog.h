#pragma once

#include "PriceDigits.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QScrollArea;
class QWidget;
class SymbolDataStorage;
class Ui_SymbolSpecificationDialog;

// A read-only sheet with the contract details of one symbol: the
// symbol's record from the store, then swap and session rows with fixed
// texts. Filled once when built; later changes of the record do not reach
// an open sheet. A symbol the store does not hold leaves every value empty.
class SymbolSpecificationDialog : public QDialog
{
    Q_OBJECT

public:
    SymbolSpecificationDialog(const QString& symbol, SymbolDataStorage* storage, QWidget* parent = nullptr);
    ~SymbolSpecificationDialog() override;

    // The largest number of price decimals the terminal uses; the server's
    // "digits" are clamped to 0..MaxDigits.
    static constexpr int MaxDigits = PriceDigits::Max;

private:
    // One group box: a bold caption and a value label per row, the value
    // labels named by `namePattern` with %1 the row from 0.
    struct Section
    {
        QString title;
        QStringList captions;
        QString namePattern;
        QStringList fixedValues;
    };

    void setupLayout();
    void loadValues();
    void addSpecificationSection();
    void addSwapDetailsSection();
    void addSwapRatesSection();
    void addQuotesSessionSection();
    void addTradeSessionSection();
    void addSection(const Section& section);
    void setValues(const QString& namePattern, const QStringList& values);

    static QStringList weekDays();
    static QList<Section> fixedSections();

    QString m_symbol;
    SymbolDataStorage* m_storage;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_titleLabel = nullptr;
    Ui_SymbolSpecificationDialog* ui;
};
