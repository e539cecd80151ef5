// The market watch of a main window logged in to a local trade-server peer:
// rows from the symbol list, quotes with their digits and direction colours,
// search, the account's choice of shown symbols and the tick hub.

#include "AppConstants.h"
#include "ChartWindows.h"
#include "MetaTypes.h"
#include "PaintRecorder.h"
#include "PriceText.h"
#include "LiveTableView.h"
#include "MarketWatchModel.h"
#include "SessionController.h"
#include "ShowSymbolDialog.h"
#include "ShownOnScreen.h"
#include "SymbolDataStorage.h"
#include "SessionState.h"
#include "TerminalContext.h"
#include "PopupAnswerer.h"
#include "TerminalSession.h"
#include "MarketWatchPanel.h"
#include "TestWindow.h"
#include "TestHelpers.h"
#include "TradeReplies.h"

#include <QApplication>
#include <QColorDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <cmath>
#include <functional>

// Colour dialog title to the colour chosen in it; empty cancels.
using ColourAnswers = QMap<QString, QString>;
Q_DECLARE_METATYPE(ColourAnswers)
Q_DECLARE_METATYPE(TradeReplies::Quote)

using TestHelpers::waitUntil;
using TradeReplies::Quote;

namespace {

enum { Symbol, Bid, Ask, Spread, High, Low, Time, HighPercent, LowPercent };

const QList<QPair<QString, int>> fiveSymbols = {
    {"AUDCAD", 5}, {"EURUSD", 5}, {"GBPUSD", 5}, {"USDJPY", 3}, {"XAUUSD", 2}};
// The store puts the two major pairs first.
const QStringList fiveInWatchOrder = {"EURUSD", "GBPUSD", "AUDCAD", "USDJPY", "XAUUSD"};
const QStringList fiveAscending = {"AUDCAD", "EURUSD", "GBPUSD", "USDJPY", "XAUUSD"};

QStringList readJsonList(const QString& path)
{
    QStringList names;
    for (const QJsonValue& value : QJsonDocument::fromJson(TestHelpers::readFileBytes(path)).array())
        names << value.toString();
    return names;
}

// Runs `act` once `find` yields a widget (a popup menu, a modal dialog);
// after 5 s without one it closes whatever is modal, so no test hangs.
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [=] {
        QWidget* widget = find();
        if (!widget && clock->elapsed() < 5000)
            return;
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (widget) {
            act(widget);
        } else if (QWidget* stuck = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                      : QApplication::activeModalWidget()) {
            stuck->close();
        }
    });
    poll->start(20);
}

// The texts of a menu's entries, "-" for a separator.
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// A stand-in chart window: a widget with the public member `symbol`.
class FakeChart : public QWidget
{
    Q_OBJECT
public:
    explicit FakeChart(const QString& s)
        : symbol(s)
    {}
    QString symbol;
};

} // namespace

class TestMarketWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsFollowTheSymbolList();
    void sameListTwiceKeepsTheRows();
    void quoteTexts_data();
    void quoteTexts();
    void directionColours();
    void endedSessionGreysTheLastQuotes();
    void lostConnectionGreysTheQuotesUntilTheirNextQuote();
    void quotesFindTheirRowsAfterTheRowsChange();
    void quoteRepaintsItsChangedCellsOnly();
    void quoteBatchShowsWhatAWholeRepaintShows_data();
    void quoteBatchShowsWhatAWholeRepaintShows();
    void repeatedChangesShowWhatAWholeRepaintShows_data();
    void repeatedChangesShowWhatAWholeRepaintShows();
    void rowsOutOfViewShowTheirLatestQuote();
    void highLowTimeAndPercent();
    void absurdDigitsAreClamped();
    void search();
    void tickHub();
    void firstLoginShowsAndSavesEverySymbol();
    void savedSelectionIsReadBack();
    void savedSelectionIsOneChange();
    void savedEmptySelectionIsKept();
    void unreadableSelectionIsNotOverwritten();
    void symbolsFileFollowsTheShownList();
    void chooserHidesAndShowsSymbols();
    void oneSymbolIsOneRow_data();
    void oneSymbolIsOneRow();
    void chosenSymbolsAreSavedAfterABurstAndAtExit_data();
    void chosenSymbolsAreSavedAfterABurstAndAtExit();
    void everyVisibleChartOfTheSymbolIsFound();
    void contextMenuEntries();
    void readOnlyLoginRefusesNewOrder();
    void fontSizeChoice();
    void colourChoice_data();
    void colourChoice();
    void columnChooser();
    void symbolSheetsFromTheMenu();
    void priceText_data();
    void priceText();
    void priceTextsAreThoseOfTheExactConversion_data();
    void priceTextsAreThoseOfTheExactConversion();
    void columnsShowWholeTexts();
    void columnsFitInEveryLanguage_data();
    void columnsFitInEveryLanguage();
    void headersReadWholeBeforeAnyList();

private:
    bool startWithSymbols(const QList<QPair<QString, int>>& symbols, const QJsonObject& loginExtra = {});
    bool pushQuote(const Quote& quote);
    void showWindow();
    // Right-clicks the symbol cell of `row` and lets `answer` handle the
    // menu and whatever it opens.
    void rightClickRow(int row, std::function<void(QWidget*)> answer);
    bool toggleInChooser(const QStringList& symbols, QStringList* ticked = nullptr);
    bool waitForLoginRounds();
    LiveTableView* watch() const { return session->window->findChild<LiveTableView*>("symbolTableWidget"); }
    int watchRows() const { return watch()->model()->rowCount(); }
    QRect cellRect(int row, int column) const { return watch()->visualRect(watch()->model()->index(row, column)); }
    // A cell's text colour; invalid for none.
    static QColor colour(const QTableView* table, int row, int column)
    {
        return qvariant_cast<QBrush>(table->model()->index(row, column).data(Qt::ForegroundRole)).color();
    }

    std::unique_ptr<TerminalSession> session;
};

void TestMarketWatch::initTestCase()
{
    registerMetaTypes();
}

void TestMarketWatch::init()
{
    session = std::make_unique<TerminalSession>();
}

void TestMarketWatch::cleanup()
{
    session.reset();
}

void TestMarketWatch::showWindow()
{
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));
}

void TestMarketWatch::rightClickRow(int row, std::function<void(QWidget*)> answer)
{
    Answerer answerer(std::move(answer));
    const QRect cell = cellRect(row, Symbol);
    emit watch()->customContextMenuRequested(cell.center());
}

bool TestMarketWatch::startWithSymbols(const QList<QPair<QString, int>>& symbols, const QJsonObject& loginExtra)
{
    if (!session->start(loginExtra))
        return false;
    session->peer.push(TradeReplies::symbolList(symbols));
    return waitUntil([&] { return watchRows() > 0; });
}

// The login has settled and the shown rows with it: no re-application of
// the choice is left to come.
bool TestMarketWatch::waitForLoginRounds()
{
    MarketWatchPanel* panel = session->window->marketWatchPanel();
    return waitUntil([&] { return !session->loginSettled->isEmpty() && !panel->isReapplyPending(); }, 30000);
}

// Pushes a quote and waits until its row shows the bid.
bool TestMarketWatch::pushQuote(const Quote& quote)
{
    session->peer.push(TradeReplies::price(quote));
    const int row = TerminalSession::rowOf(watch(), quote.symbol);
    const QString bid = PriceText::price(quote.bid, quote.digits);
    const QString ask = PriceText::price(quote.ask, quote.digits);
    return waitUntil([&] {
        return TerminalSession::text(watch(), row, Bid) == bid && TerminalSession::text(watch(), row, Ask) == ask;
    });
}

void TestMarketWatch::rowsFollowTheSymbolList()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    QCOMPARE(TerminalSession::column(watch(), Symbol), fiveInWatchOrder);
    // Before any quote: zeros with the symbol's digits.
    const int yen = TerminalSession::rowOf(watch(), "USDJPY");
    QCOMPARE(TerminalSession::text(watch(), yen, Bid), QStringLiteral("0.000"));
    QCOMPARE(TerminalSession::text(watch(), yen, Ask), QStringLiteral("0.000"));
    QCOMPARE(TerminalSession::text(watch(), yen, Spread), QStringLiteral("0"));
    QCOMPARE(TerminalSession::text(watch(), yen, Time), QStringLiteral("00:00:00"));
    QCOMPARE(TerminalSession::text(watch(), yen, HighPercent), QStringLiteral("0.00%"));
    QCOMPARE(TerminalSession::text(watch(), TerminalSession::rowOf(watch(), "XAUUSD"), Low), QStringLiteral("0.00"));

    // A new list with one symbol less rebuilds the rows.
    session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"USDJPY", 3}}));
    QVERIFY(waitUntil([&] { return watchRows() == 2; }));
    QCOMPARE(TerminalSession::column(watch(), Symbol), (QStringList{"EURUSD", "USDJPY"}));
}

void TestMarketWatch::sameListTwiceKeepsTheRows()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    QVERIFY(waitUntil([] { return QFile::exists(TerminalSession::shownSymbolsPath()); }));
    QSignalSpy rebuilt(watch()->model(), &QAbstractItemModel::modelReset);
    session->peer.push(TradeReplies::symbolList(fiveSymbols));
    // A quote pushed after the list proves the list was handled.
    QVERIFY(pushQuote({"EURUSD", 1.1, 1.1001}));
    QCOMPARE(rebuilt.count(), 0);
}

void TestMarketWatch::quoteTexts_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("bid");
    QTest::addColumn<double>("ask");
    QTest::addColumn<QString>("bidText");
    QTest::addColumn<QString>("askText");
    QTest::addColumn<QString>("spread");
    QTest::newRow("5 digits") << "EURUSD" << 5 << 1.1 << 1.10012 << "1.10000"
                              << "1.10012"
                              << "12";
    QTest::newRow("3 digits") << "USDJPY" << 3 << 149.5 << 149.521 << "149.500"
                              << "149.521"
                              << "21";
    QTest::newRow("2 digits") << "XAUUSD" << 2 << 1999.5 << 2000.05 << "1999.50"
                              << "2000.05"
                              << "55";
    QTest::newRow("negative digits read as 0") << "EURUSD" << -4 << 1.4 << 2.6 << "1"
                                               << "3"
                                               << "1";
    QTest::newRow("beyond 10 digits read as 10") << "EURUSD" << 14 << 1.1 << 1.1 << "1.1000000000"
                                                 << "1.1000000000"
                                                 << "0";
}

void TestMarketWatch::quoteTexts()
{
    QFETCH(QString, symbol);
    QFETCH(int, digits);
    QFETCH(double, bid);
    QFETCH(double, ask);
    QFETCH(QString, bidText);
    QFETCH(QString, askText);
    QFETCH(QString, spread);
    QVERIFY(startWithSymbols(fiveSymbols));
    session->peer.push(TradeReplies::price({symbol, bid, ask, digits}));
    const int row = TerminalSession::rowOf(watch(), symbol);
    QVERIFY(waitUntil([&] { return TerminalSession::text(watch(), row, Bid) == bidText; }));
    QCOMPARE(TerminalSession::text(watch(), row, Ask), askText);
    QCOMPARE(TerminalSession::text(watch(), row, Spread), spread);
}

void TestMarketWatch::directionColours()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    const int row = TerminalSession::rowOf(watch(), "EURUSD");
    auto colours = [&] {
        return QList<QColor>{colour(watch(), row, Bid), colour(watch(), row, Ask), colour(watch(), row, Spread)};
    };
    const QColor up(Qt::blue), down(Qt::red), same(Qt::black);

    QVERIFY(pushQuote({"EURUSD", 1.10000, 1.10012}));
    QCOMPARE(colours(), (QList<QColor>{up, up, up}));
    // Bid and ask fall, the spread widens from 12 to 15.
    QVERIFY(pushQuote({"EURUSD", 1.09990, 1.10005}));
    QCOMPARE(colours(), (QList<QColor>{down, down, up}));
    // Bid unchanged, ask up, spread 15 to 20.
    QVERIFY(pushQuote({"EURUSD", 1.09990, 1.10010}));
    QCOMPARE(colours(), (QList<QColor>{same, up, up}));
    // Both up by the same amount: the spread stays.
    QVERIFY(pushQuote({"EURUSD", 1.10000, 1.10020}));
    QCOMPARE(colours(), (QList<QColor>{up, up, same}));
    // The tick batch hands the same quote over again: the colours stay.
    QTest::qWait(350);
    QCOMPARE(colours(), (QList<QColor>{up, up, same}));
}

// Once the session ends the last quotes stay, in grey: nothing looks live.
// The next session's first quote colours its cells again.
void TestMarketWatch::endedSessionGreysTheLastQuotes()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    const int row = TerminalSession::rowOf(watch(), "EURUSD");
    auto colours = [&] {
        return QList<QColor>{colour(watch(), row, Bid), colour(watch(), row, Ask), colour(watch(), row, Spread)};
    };
    QVERIFY(pushQuote({"EURUSD", 1.10000, 1.10012}));
    QCOMPARE(colours(), (QList<QColor>{Qt::blue, Qt::blue, Qt::blue}));
    const QString bid = TerminalSession::text(watch(), row, Bid);

    session->window->disconnectToBroker();
    QCOMPARE(TerminalSession::text(watch(), row, Bid), bid);
    QCOMPARE(colours(), (QList<QColor>{Qt::gray, Qt::gray, Qt::gray}));
}

// A lost connection greys the last quotes at once, while it is retried and
// the session goes on; each row takes its colours again with its next quote.
void TestMarketWatch::lostConnectionGreysTheQuotesUntilTheirNextQuote()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    const int eur = TerminalSession::rowOf(watch(), "EURUSD");
    const int gbp = TerminalSession::rowOf(watch(), "GBPUSD");
    auto colours = [&](int row) {
        return QList<QColor>{colour(watch(), row, Bid), colour(watch(), row, Ask), colour(watch(), row, Spread)};
    };
    const QList<QColor> grey{Qt::gray, Qt::gray, Qt::gray};
    QVERIFY(pushQuote({"EURUSD", 1.10000, 1.10012}));
    QVERIFY(pushQuote({"GBPUSD", 1.27000, 1.27015}));
    QCOMPARE(colours(eur), (QList<QColor>{Qt::blue, Qt::blue, Qt::blue}));

    // The server goes and does not answer the retried login.
    const SessionState* state = static_cast<TestWindow*>(session->window.get())->terminal()->session();
    session->peer.setLoginAnswer(TradeServerPeer::LoginAnswer::Silent);
    session->peer.dropConnection();
    QVERIFY(waitUntil([&] { return colours(eur) == grey && colours(gbp) == grey; }));
    QCOMPARE(state->connection(), ConnectionState::Reconnecting);
    QCOMPARE(TerminalSession::text(watch(), eur, Bid), QStringLiteral("1.10000"));

    // The server is back: the retried login is accepted and quotes come.
    QVERIFY(waitUntil([&] { return session->peer.connectionCount() == 2 && session->peer.hasClient(); }, 15000));
    session->peer.push(TradeServerPeer::loginReply(true, TerminalSession::Login));
    session->peer.push(TradeReplies::symbolList(fiveSymbols));
    QVERIFY(pushQuote({"EURUSD", 1.09990, 1.10005}));
    QCOMPARE(colours(eur), (QList<QColor>{Qt::red, Qt::red, Qt::blue}));
    QCOMPARE(colours(gbp), grey);
}

// A quote repaints the cells whose text or colour it changed, and leaves
// the rows it did not touch alone.
void TestMarketWatch::quoteRepaintsItsChangedCellsOnly()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    showWindow();
    QVERIFY(pushQuote({"EURUSD", 1.10000, 1.10012}));
    QVERIFY(pushQuote({"XAUUSD", 2300.10, 2300.50, 2}));
    QTest::qWait(250); // past the batch that showed them

    const int eurusd = TerminalSession::rowOf(watch(), "EURUSD");
    const int xauusd = TerminalSession::rowOf(watch(), "XAUUSD");
    const int gbpusd = TerminalSession::rowOf(watch(), "GBPUSD");
    PaintRecorder recorder(watch()->viewport());
    // EURUSD's bid alone moves up; XAUUSD's bid and ask move down.
    session->peer.push(TradeReplies::price({"EURUSD", 1.10003, 1.10012}));
    QVERIFY(pushQuote({"XAUUSD", 2299.90, 2300.30, 2}));
    QTRY_VERIFY(recorder.painted.contains(cellRect(xauusd, Ask).center()));

    // A cell whose text changed repaints the glyphs that changed at least.
    auto painted = [&](int row, int column) { return recorder.painted.intersects(cellRect(row, column)); };
    QVERIFY(painted(eurusd, Bid));
    QVERIFY(painted(xauusd, Bid));
    QVERIFY(!painted(eurusd, Symbol));
    QVERIFY(!painted(eurusd, Time)); // same server time
    for (int column : {Symbol, Bid, Ask, Spread, Time})
        QVERIFY2(!painted(gbpusd, column), qPrintable(QStringLiteral("GBPUSD column %1").arg(column)));
}

// The table as the window shows it (only what a batch asked to repaint
// was painted anew) equals the table painted whole: what a quote changed
// in a cell lies inside what it repainted of it.
void TestMarketWatch::quoteBatchShowsWhatAWholeRepaintShows_data()
{
    QTest::addColumn<Quote>("first");
    QTest::addColumn<Quote>("second");
    QTest::addColumn<bool>("selected"); // the quote's row selected, the table focused
    QTest::addColumn<QString>("sheet"); // the table's colours chosen
    const Quote last{"EURUSD", 1.10003, 1.10012};
    QTest::newRow("last digit") << Quote{"EURUSD", 1.10000, 1.10012} << last << false << QString();
    QTest::newRow("carry") << Quote{"EURUSD", 1.09999, 1.10012} << Quote{"EURUSD", 1.10001, 1.10013} << false
                           << QString();
    QTest::newRow("longer") << Quote{"EURUSD", 9.99999, 9.99999} << Quote{"EURUSD", 10.00001, 10.00011} << false
                            << QString();
    QTest::newRow("shorter") << Quote{"EURUSD", 10.00001, 10.00011} << Quote{"EURUSD", 9.99991, 9.99999} << false
                             << QString();
    QTest::newRow("turns down") << Quote{"EURUSD", 1.10003, 1.10015} << Quote{"EURUSD", 1.10002, 1.10014} << false
                                << QString();
    QTest::newRow("two digits") << Quote{"XAUUSD", 2300.10, 2300.50, 2} << Quote{"XAUUSD", 2299.90, 2300.30, 2} << false
                                << QString();
    QTest::newRow("colours chosen") << Quote{"EURUSD", 1.10000, 1.10012} << last << false
                                    << "QTableView { background-color: #123456; alternate-background-color: #abcdef; }";
    QTest::newRow("selected row") << Quote{"EURUSD", 1.10000, 1.10012} << last << true << QString();
}

void TestMarketWatch::quoteBatchShowsWhatAWholeRepaintShows()
{
    QFETCH(Quote, first);
    QFETCH(Quote, second);
    QFETCH(bool, selected);
    QFETCH(QString, sheet);
    QVERIFY(startWithSymbols(fiveSymbols));
    showWindow();
    watch()->setStyleSheet(sheet);
    QVERIFY(pushQuote(first));
    if (selected) {
        watch()->setFocus();
        watch()->selectRow(TerminalSession::rowOf(watch(), first.symbol));
        watch()->setCurrentIndex(watch()->model()->index(TerminalSession::rowOf(watch(), first.symbol), Bid));
    }
    QTest::qWait(250); // past the batch that showed it
    const int painted = watch()->changedRepaints();
    QVERIFY(pushQuote(second));
    QWidget* viewport = watch()->viewport();
    const QImage onScreen = shownOnScreen(*viewport);
    // The quote's cells alone were repainted, in one go.
    QCOMPARE(watch()->changedRepaints(), painted + 1);
    QCOMPARE(onScreen, paintedWhole(*viewport));
}

// Quotes changing cells as earlier ones did, in other rows: each batch's
// repaint of its cells shows what the whole table shows, also when the
// rows' colour depends on where a row lies (a texture).
void TestMarketWatch::repeatedChangesShowWhatAWholeRepaintShows_data()
{
    QTest::addColumn<bool>("textured");
    QTest::newRow("style's colours") << false;
    QTest::newRow("textured rows") << true;
}

void TestMarketWatch::repeatedChangesShowWhatAWholeRepaintShows()
{
    QFETCH(bool, textured);
    QVERIFY(startWithSymbols(fiveSymbols));
    showWindow();
    QWidget* viewport = watch()->viewport();
    if (textured) {
        // Stripes whose period is no divisor of two rows' height.
        QImage stripes(1, 2 * watch()->rowHeight(0) + 1, QImage::Format_RGB32);
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(0, y, qRgb(255, 255 - 8 * (y % 32), 200));
        QPalette palette = watch()->palette();
        palette.setBrush(QPalette::Base, QBrush(stripes));
        palette.setBrush(QPalette::AlternateBase, QBrush(stripes));
        watch()->setPalette(palette);
    }
    // EURUSD and AUDCAD show in the first and third rows; AUDCAD rises as
    // EURUSD did, then EURUSD changes the same digit to another. Each batch
    // is painted before the next.
    const QList<Quote> quotes{{"EURUSD", 1.10000, 1.10012},
                              {"AUDCAD", 1.10000, 1.10012},
                              {"EURUSD", 1.10003, 1.10012},
                              {"AUDCAD", 1.10003, 1.10012},
                              {"EURUSD", 1.10004, 1.10012}};
    for (const Quote& quote : quotes) {
        QVERIFY(pushQuote(quote));
        const QImage onScreen = shownOnScreen(*viewport);
        QCOMPARE(onScreen, paintedWhole(*viewport));
    }
    QCOMPARE(TerminalSession::rowOf(watch(), "AUDCAD"), TerminalSession::rowOf(watch(), "EURUSD") + 2);
}

// Rows searched away and back: each quote still lands in the row of its
// own symbol, and no other row changes.
void TestMarketWatch::quotesFindTheirRowsAfterTheRowsChange()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    auto bids = [&] {
        QMap<QString, QString> shown;
        for (int row = 0; row < watchRows(); ++row)
            shown.insert(TerminalSession::text(watch(), row, Symbol), TerminalSession::text(watch(), row, Bid));
        return shown;
    };
    QVERIFY(pushQuote({"AUDCAD", 0.91, 0.9102}));
    QVERIFY(pushQuote({"XAUUSD", 2000.5, 2000.9, 2}));

    auto* field = session->window->findChild<QLineEdit*>("txt_symbol");
    field->setText("usd");
    emit field->editingFinished();
    QCOMPARE(TerminalSession::column(watch(), Symbol).first(), QStringLiteral("EURUSD"));
    QVERIFY(pushQuote({"EURUSD", 1.1, 1.1002}));
    QVERIFY(pushQuote({"GBPUSD", 1.28, 1.2802}));
    QVERIFY(pushQuote({"USDJPY", 150.5, 150.52, 3}));
    QCOMPARE(bids(), (QMap<QString, QString>{
                         {"EURUSD", "1.10000"}, {"GBPUSD", "1.28000"}, {"USDJPY", "150.500"}, {"XAUUSD", "2000.50"}}));
    // The colour follows the direction in the moved rows too.
    QCOMPARE(colour(watch(), TerminalSession::rowOf(watch(), "GBPUSD"), Bid), QColor(Qt::blue));

    field->setText(QString());
    emit field->editingFinished();
    QVERIFY(pushQuote({"AUDCAD", 0.92, 0.9202}));
    QCOMPARE(bids(), (QMap<QString, QString>{{"AUDCAD", "0.92000"},
                                             {"EURUSD", "1.10000"},
                                             {"GBPUSD", "1.28000"},
                                             {"USDJPY", "150.500"},
                                             {"XAUUSD", "2000.50"}}));
}

// A row scrolled out of view holds its symbol's latest quote, its colours
// following the direction against what it showed, and shows it as soon as
// it is scrolled into view.
void TestMarketWatch::rowsOutOfViewShowTheirLatestQuote()
{
    QList<QPair<QString, int>> many;
    for (int i = 0; i < 80; ++i)
        many.append({QStringLiteral("SYM%1").arg(i, 3, 10, QLatin1Char('0')), 5});
    QVERIFY(startWithSymbols(many));
    showWindow();
    LiveTableView* table = watch();
    table->scrollToTop();
    const int top = TerminalSession::rowOf(table, "SYM000");
    const int bottom = TerminalSession::rowOf(table, "SYM079");
    QVERIFY(table->rowViewportPosition(bottom) >= table->viewport()->height());
    session->peer.push(TradeReplies::price({"SYM079", 1.20000, 1.20012}));
    QVERIFY(pushQuote({"SYM000", 1.10000, 1.10012}));
    QVERIFY(waitUntil([&] { return TerminalSession::text(table, bottom, Bid) == QLatin1String("1.20000"); }, 3000));

    session->peer.push(TradeReplies::price({"SYM079", 1.20010, 1.20022}));
    QVERIFY(pushQuote({"SYM000", 1.10010, 1.10022}));
    QCOMPARE(TerminalSession::text(table, bottom, Bid), QStringLiteral("1.20010"));
    QCOMPARE(colour(table, bottom, Bid), QColor(Qt::blue));
    table->scrollToBottom();
    QVERIFY(table->rowViewportPosition(top) < 0);
    QWidget* viewport = table->viewport();
    QCOMPARE(shownOnScreen(*viewport), paintedWhole(*viewport));

    // The top row is out of view now: it follows each quote.
    QVERIFY(pushQuote({"SYM000", 1.09980, 1.09992}));
    QCOMPARE(colour(table, top, Bid), QColor(Qt::red));
    QVERIFY(pushQuote({"SYM000", 1.10000, 1.10012}));
    QCOMPARE(colour(table, top, Bid), QColor(Qt::blue));
    QCOMPARE(colour(table, top, Spread), QColor(Qt::black));
    table->scrollToTop();
    QCOMPARE(shownOnScreen(*viewport), paintedWhole(*viewport));
}

void TestMarketWatch::highLowTimeAndPercent()
{
    QVERIFY(startWithSymbols(fiveSymbols, QJsonObject{{"timezone", "+03:00"}}));
    const int row = TerminalSession::rowOf(watch(), "GBPUSD");
    Quote quote{"GBPUSD", 1.1880, 1.2000, 4};
    quote.askHigh = 1.2120;
    quote.bidLow = 1.1760;
    quote.serverTime = 1700000000; // 22:13:20 UTC
    QVERIFY(pushQuote(quote));
    QCOMPARE(TerminalSession::text(watch(), row, High), QStringLiteral("1.2120"));
    QCOMPARE(colour(watch(), row, High), QColor(Qt::blue));
    QCOMPARE(TerminalSession::text(watch(), row, Low), QStringLiteral("1.1760"));
    QCOMPARE(colour(watch(), row, Low), QColor(Qt::red));
    QCOMPARE(TerminalSession::text(watch(), row, Time), QStringLiteral("01:13:20"));
    QCOMPARE(TerminalSession::text(watch(), row, HighPercent), QStringLiteral("-1.00%"));
    QCOMPARE(TerminalSession::text(watch(), row, LowPercent), QStringLiteral("1.01%"));

    // An ask of 0 is no price: the row keeps the good quote.
    Quote zero{"GBPUSD", 1.19, 0.0, 4};
    session->peer.push(TradeReplies::price(zero));
    QVERIFY(pushQuote({"GBPUSD", 1.1890, 1.2010, 4}));
    QCOMPARE(TerminalSession::text(watch(), row, Ask), QStringLiteral("1.2010"));
    QCOMPARE(TerminalSession::text(watch(), row, Bid), QStringLiteral("1.1890"));
}

void TestMarketWatch::absurdDigitsAreClamped()
{
    QVERIFY(startWithSymbols({{"EURUSD", 2000000000}}));
    QCOMPARE(TerminalSession::text(watch(), 0, Bid), QStringLiteral("0.0000000000"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(pushQuote({"EURUSD", 1.1, 1.2, 1000000000}));
    QCOMPARE(TerminalSession::text(watch(), 0, Spread), QStringLiteral("1000000000"));
    // Only formatting billions of digits fails, not a loaded machine.
    QVERIFY(clock.elapsed() < 60000);
}

void TestMarketWatch::search()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    auto* field = session->window->findChild<QLineEdit*>("txt_symbol");
    auto searchFor = [&](const QString& text) {
        field->setText(text);
        emit field->editingFinished();
    };
    searchFor("usd");
    QCOMPARE(TerminalSession::column(watch(), Symbol), (QStringList{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD"}));
    searchFor("jp");
    QCOMPARE(TerminalSession::column(watch(), Symbol), QStringList{"USDJPY"});
    // A quote of a symbol searched away changes no row.
    session->peer.push(TradeReplies::price({"EURUSD", 1.1, 1.2}));
    QVERIFY(pushQuote({"USDJPY", 150.0, 150.02, 3}));
    QCOMPARE(watchRows(), 1);
    searchFor(QString());
    QCOMPARE(TerminalSession::column(watch(), Symbol), fiveInWatchOrder);
    // The quotes the store holds show at once in the rebuilt rows.
    QCOMPARE(TerminalSession::text(watch(), 0, Bid), QStringLiteral("1.10000"));
}

void TestMarketWatch::tickHub()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    QSignalSpy forwarded(session->window->marketWatchPanel(), &MarketWatchPanel::symbolPriceChanged);
    // No time stamp: ignored everywhere.
    Quote stale{"EURUSD", 1.3, 1.4};
    stale.timestamp = 0;
    session->peer.push(TradeReplies::price(stale));
    // A symbol the session does not list reaches no one.
    session->peer.push(TradeReplies::price({"NZDUSD", 0.6, 0.61}));
    QVERIFY(pushQuote({"USDJPY", 150.0, 150.02, 3}));
    QCOMPARE(forwarded.first().first().value<TickData>().symbol, QStringLiteral("USDJPY"));
    for (const QList<QVariant>& args : forwarded)
        QVERIFY(args.first().value<TickData>().symbol != QLatin1String("NZDUSD"));
    QCOMPARE(TerminalSession::text(watch(), TerminalSession::rowOf(watch(), "EURUSD"), Bid), QStringLiteral("0.00000"));
    QCOMPARE(TerminalSession::rowOf(watch(), "NZDUSD"), -1);
}

void TestMarketWatch::firstLoginShowsAndSavesEverySymbol()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    QVERIFY(TestHelpers::waitForFile(TerminalSession::shownSymbolsPath()));
    QCOMPARE(readJsonList(TerminalSession::shownSymbolsPath()), fiveAscending);
    QCOMPARE(TerminalSession::column(watch(), Symbol), fiveInWatchOrder);
}

void TestMarketWatch::savedSelectionIsReadBack()
{
    QVERIFY(TestHelpers::writeFileBytes(TerminalSession::shownSymbolsPath(), "[\"USDJPY\", \"EURUSD\"]"));
    QVERIFY(startWithSymbols(fiveSymbols));
    QVERIFY(waitUntil([&] { return TerminalSession::column(watch(), Symbol).size() == 2; }));
    QCOMPARE(TerminalSession::column(watch(), Symbol), (QStringList{"EURUSD", "USDJPY"}));
    // The login's own re-application half a second later keeps the choice.
    QTest::qWait(700);
    QCOMPARE(TerminalSession::column(watch(), Symbol), (QStringList{"EURUSD", "USDJPY"}));
}

// The saved choice reaches the store as one change, announced once, and
// the login's later rounds (which change nothing) announce nothing: a list
// of tens of thousands of symbols costs every listener one pass, not one
// per symbol.
void TestMarketWatch::savedSelectionIsOneChange()
{
    QVERIFY(TestHelpers::writeFileBytes(TerminalSession::shownSymbolsPath(), "[\"USDJPY\", \"EURUSD\"]"));
    QVERIFY(session->start());
    SymbolDataStorage* store = static_cast<TestWindow*>(session->window.get())->terminal()->symbolStore();
    QSignalSpy announced(store, &SymbolDataStorage::symbolListChanged);
    session->peer.push(TradeReplies::symbolList(fiveSymbols));
    QVERIFY(waitUntil([&] { return TerminalSession::column(watch(), Symbol).size() == 2; }));
    QTest::qWait(700); // the login's re-application and the one after the list
    QCOMPARE(TerminalSession::column(watch(), Symbol), (QStringList{"EURUSD", "USDJPY"}));
    // The list as it came (every symbol), then the choice applied.
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(0).at(0).toStringList(), fiveInWatchOrder);
    QCOMPARE(announced.at(1).at(0).toStringList(), (QStringList{"EURUSD", "USDJPY"}));
}

void TestMarketWatch::savedEmptySelectionIsKept()
{
    QVERIFY(TestHelpers::writeFileBytes(TerminalSession::shownSymbolsPath(), "[]"));
    QVERIFY(session->start());
    session->peer.push(TradeReplies::symbolList(fiveSymbols));
    // The list arrives (every symbol shown at first), then the saved choice
    // is applied; the login's re-application later keeps it.
    SymbolDataStorage* store = static_cast<TestWindow*>(session->window.get())->terminal()->symbolStore();
    QVERIFY(waitUntil([&] { return store->symbols().size() == 5 && store->marketWatchSymbols().isEmpty(); }));
    QTest::qWait(700);
    QCOMPARE(TerminalSession::column(watch(), Symbol), QStringList());
    QCOMPARE(TestHelpers::readFileBytes(TerminalSession::shownSymbolsPath()), QByteArray("[]"));
}

void TestMarketWatch::unreadableSelectionIsNotOverwritten()
{
    const QByteArray broken("[\"EURUSD\", ");
    QVERIFY(TestHelpers::writeFileBytes(TerminalSession::shownSymbolsPath(), broken));
    QVERIFY(startWithSymbols(fiveSymbols));
    QTest::qWait(700);
    // Every symbol is shown for the session, and the file stays as it was.
    QCOMPARE(TerminalSession::column(watch(), Symbol), fiveInWatchOrder);
    QCOMPARE(TestHelpers::readFileBytes(TerminalSession::shownSymbolsPath()), broken);
}

// The account's "symbols" file holds the shown list from the moment it is
// known, not only after a clean close; a login that has not received the
// symbols yet leaves the saved list as it is.
void TestMarketWatch::symbolsFileFollowsTheShownList()
{
    const QString path = TerminalSession::accountFolder() + QStringLiteral("/symbols");
    QVERIFY(TestHelpers::writeFileBytes(path, "EURUSD\nGBPUSD\n"));
    QVERIFY(session->start());
    QCOMPARE(TestHelpers::readFileBytes(path), QByteArray("EURUSD\nGBPUSD\n"));
    QTest::qWait(700); // the login's re-application of the shown symbols
    QCOMPARE(TestHelpers::readFileBytes(path), QByteArray("EURUSD\nGBPUSD\n"));

    session->peer.push(TradeReplies::symbolList(fiveSymbols));
    const QByteArray shown = (fiveAscending.join('\n') + '\n').toLatin1();
    QVERIFY(waitUntil([&] { return TestHelpers::readFileBytes(path) == shown; }));
}

// Right-clicks the first row, chooses "Add/Hide Symbol", flips each of
// `symbols` in the chooser and closes it; answers whether each was found.
// `ticked`, when given, gets the names ticked as the chooser opened.
bool TestMarketWatch::toggleInChooser(const QStringList& symbols, QStringList* ticked)
{
    int toggled = 0;
    whenShown([] { return QApplication::activePopupWidget(); },
              [](QWidget* popup) {
                  auto* menu = qobject_cast<QMenu*>(popup);
                  for (QAction* action : menu->actions()) {
                      if (action->text() == QLatin1String("Add/Hide Symbol"))
                          menu->setActiveAction(action);
                  }
                  QTest::keyClick(menu, Qt::Key_Return);
              });
    whenShown([] { return qobject_cast<ShowSymbolDialog*>(QApplication::activeModalWidget()); },
              [&](QWidget* chooser) {
                  QAbstractItemModel* list = chooser->findChild<QListView*>()->model();
                  for (int i = 0; i < list->rowCount(); ++i) {
                      const QModelIndex item = list->index(i, 0);
                      const bool isTicked = item.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                      if (ticked && isTicked)
                          ticked->append(item.data().toString());
                  }
                  for (int i = 0; i < list->rowCount(); ++i) {
                      const QModelIndex item = list->index(i, 0);
                      if (symbols.contains(item.data().toString())) {
                          const bool isTicked = item.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                          list->setData(item, isTicked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                          ++toggled;
                      }
                  }
                  static_cast<QDialog*>(chooser)->accept();
              });
    const QRect cell = cellRect(0, Symbol);
    emit watch()->customContextMenuRequested(cell.center());
    return toggled == symbols.size();
}

void TestMarketWatch::chooserHidesAndShowsSymbols()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    QVERIFY(TestHelpers::waitForFile(TerminalSession::shownSymbolsPath()));
    session->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session->window.get()));

    QVERIFY(toggleInChooser({"USDJPY"}));
    const QStringList four{"AUDCAD", "EURUSD", "GBPUSD", "XAUUSD"};
    QVERIFY(waitUntil([&] { return readJsonList(TerminalSession::shownSymbolsPath()) == four; }));
    QVERIFY(!TerminalSession::column(watch(), Symbol).contains("USDJPY"));
    QTest::qWait(700);
    QVERIFY(!TerminalSession::column(watch(), Symbol).contains("USDJPY"));

    QVERIFY(toggleInChooser({"USDJPY"}));
    QVERIFY(waitUntil([&] { return readJsonList(TerminalSession::shownSymbolsPath()) == fiveAscending; }));
    QVERIFY(TerminalSession::column(watch(), Symbol).contains("USDJPY"));
}

// One symbol shown or hidden (a tick in the chooser) is one row in or out
// of the market watch: the other rows keep what they show (a quote and its
// colours), and nothing rebuilds them, then or in a round after.
void TestMarketWatch::oneSymbolIsOneRow_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("removed");  // the row that goes, -1 for none
    QTest::addColumn<int>("inserted"); // the row that comes, -1 for none
    QTest::addColumn<QStringList>("rows");

    // Before: every symbol shown but XAUUSD.
    QTest::newRow("a middle row hidden") << ""
                                         << "AUDCAD" << false << 2 << -1 << QStringList{"EURUSD", "GBPUSD", "USDJPY"};
    QTest::newRow("the first row hidden") << ""
                                          << "EURUSD" << false << 0 << -1 << QStringList{"GBPUSD", "AUDCAD", "USDJPY"};
    QTest::newRow("the last row hidden") << ""
                                         << "USDJPY" << false << 3 << -1 << QStringList{"EURUSD", "GBPUSD", "AUDCAD"};
    QTest::newRow("shown again, at the end")
        << ""
        << "XAUUSD" << true << -1 << 4 << QStringList{"EURUSD", "GBPUSD", "AUDCAD", "USDJPY", "XAUUSD"};
    QTest::newRow("shown, in the search")
        << "USD"
        << "XAUUSD" << true << -1 << 3 << QStringList{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD"};
    QTest::newRow("hidden, in the search") << "USD"
                                           << "EURUSD" << false << 0 << -1 << QStringList{"GBPUSD", "USDJPY"};
    QTest::newRow("hidden, searched away") << "JPY"
                                           << "AUDCAD" << false << -1 << -1 << QStringList{"USDJPY"};
    QTest::newRow("shown, searched away") << "JPY"
                                          << "XAUUSD" << true << -1 << -1 << QStringList{"USDJPY"};
}

void TestMarketWatch::oneSymbolIsOneRow()
{
    QFETCH(QString, search);
    QFETCH(QString, symbol);
    QFETCH(bool, shown);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    QFETCH(QStringList, rows);

    QVERIFY(startWithSymbols(fiveSymbols));
    SymbolDataStorage* store = static_cast<TestWindow*>(session->window.get())->terminal()->symbolStore();
    QVERIFY(TestHelpers::waitForFile(TerminalSession::shownSymbolsPath()));
    QVERIFY(waitForLoginRounds());
    store->setSymbolShown("XAUUSD", false);
    QVERIFY(waitUntil([&] { return !TerminalSession::column(watch(), Symbol).contains("XAUUSD"); }));
    auto* field = session->window->findChild<QLineEdit*>("txt_symbol");
    field->setText(search);
    emit field->editingFinished();
    // A quote coloured by its direction, in a row that stays.
    QVERIFY(pushQuote({"USDJPY", 150.0, 150.02, 3}));
    QVERIFY(pushQuote({"USDJPY", 150.5, 150.52, 3}));
    const auto yen = [&] { return TerminalSession::rowOf(watch(), "USDJPY"); };
    const QColor yenColour = colour(watch(), yen(), Bid);
    QVERIFY(yenColour.isValid());

    QAbstractItemModel* model = watch()->model();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    int layouts = 0;
    connect(model, &QAbstractItemModel::layoutChanged, this, [&layouts] { ++layouts; });
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy wholeList(store, &SymbolDataStorage::symbolListChanged);
    QSignalSpy oneSymbol(store, &SymbolDataStorage::symbolShownChanged);

    store->setSymbolShown(symbol, shown);
    QCOMPARE(TerminalSession::column(watch(), Symbol), rows);
    // No later round rebuilds the rows either: none is even started.
    QTest::qWait(100);
    QVERIFY(waitUntil([&] { return !session->window->marketWatchPanel()->isReapplyPending(); }));
    QCOMPARE(TerminalSession::column(watch(), Symbol), rows);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(layouts, 0);
    QCOMPARE(wholeList.count(), 0);
    QCOMPARE(oneSymbol.count(), 1);
    QCOMPARE(removals.count(), removed < 0 ? 0 : 1);
    if (removed >= 0)
        QCOMPARE(removals.at(0), (QList<QVariant>{QVariant::fromValue(QModelIndex()), removed, removed}));
    QCOMPARE(insertions.count(), inserted < 0 ? 0 : 1);
    if (inserted >= 0)
        QCOMPARE(insertions.at(0), (QList<QVariant>{QVariant::fromValue(QModelIndex()), inserted, inserted}));
    if (symbol == QLatin1String("USDJPY"))
        return;
    // The rows left show what they showed.
    QCOMPARE(TerminalSession::text(watch(), yen(), Bid), QStringLiteral("150.500"));
    QCOMPARE(colour(watch(), yen(), Bid), yenColour);
    // And quotes still find their rows.
    QVERIFY(pushQuote({"USDJPY", 149.0, 149.02, 3}));
    if (shown && inserted >= 0)
        QVERIFY(pushQuote({symbol, 2000.5, 2001.0, 2}));
}

// Ticks in the chooser are saved a moment after the last one, off the
// GUI thread, and at once when the window closes; the chooser opened again
// before the files are written shows the choice made, not the file's.
void TestMarketWatch::chosenSymbolsAreSavedAfterABurstAndAtExit_data()
{
    QTest::addColumn<bool>("closeAtOnce");
    QTest::newRow("after the burst") << false;
    QTest::newRow("the window closed at once") << true;
}

void TestMarketWatch::chosenSymbolsAreSavedAfterABurstAndAtExit()
{
    QFETCH(bool, closeAtOnce);
    QVERIFY(startWithSymbols(fiveSymbols));
    QVERIFY(TestHelpers::waitForFile(TerminalSession::shownSymbolsPath()));
    QVERIFY(waitForLoginRounds());
    showWindow();
    const QString symbolsPath = TerminalSession::accountFolder() + QStringLiteral("/symbols");

    QVERIFY(toggleInChooser({"USDJPY", "AUDCAD", "XAUUSD"}));
    const QStringList chosen{"EURUSD", "GBPUSD"};
    const QByteArray chosenLines("EURUSD\nGBPUSD\n");
    if (closeAtOnce) {
        session->window.reset();
        QCOMPARE(readJsonList(TerminalSession::shownSymbolsPath()), chosen);
        QCOMPARE(TestHelpers::readFileBytes(symbolsPath), chosenLines);
        return;
    }
    QStringList ticked;
    QVERIFY(toggleInChooser({}, &ticked));
    QCOMPARE(ticked, (QStringList{"EURUSD", "GBPUSD"}));
    QVERIFY(waitUntil([&] { return readJsonList(TerminalSession::shownSymbolsPath()) == chosen; }));
    QVERIFY(waitUntil([&] { return TestHelpers::readFileBytes(symbolsPath) == chosenLines; }));
    QCOMPARE(TerminalSession::column(watch(), Symbol), chosen);
}

void TestMarketWatch::everyVisibleChartOfTheSymbolIsFound()
{
    QMdiArea area;
    auto* m1 = new FakeChart("EURUSD");
    auto* other = new FakeChart("GBPUSD");
    auto* hidden = new FakeChart("EURUSD");
    auto* h1 = new FakeChart("EURUSD");
    for (QWidget* chart : {static_cast<QWidget*>(m1), static_cast<QWidget*>(other), static_cast<QWidget*>(hidden),
                           static_cast<QWidget*>(h1)})
        area.addSubWindow(chart);
    area.addSubWindow(new QWidget); // not a chart window
    area.show();
    hidden->hide();
    QCOMPARE(visibleChartWindows<FakeChart>(&area, "EURUSD"), (QList<FakeChart*>{m1, h1}));
    QCOMPARE(visibleChartWindows<FakeChart>(&area, "GBPUSD"), QList<FakeChart*>{other});
    QCOMPARE(visibleChartWindows<FakeChart>(&area, "eurusd"), QList<FakeChart*>());
    QCOMPARE(visibleChartWindows<FakeChart>(nullptr, "EURUSD"), QList<FakeChart*>());
}

void TestMarketWatch::contextMenuEntries()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    showWindow();
    QStringList entries;
    rightClickRow(0, [&](QWidget* popup) {
        if (auto* menu = qobject_cast<QMenu*>(popup))
            entries = entryTexts(menu);
        popup->close();
    });
    QCOMPARE(entries, (QStringList{"New Order", "Show Chart", "Change Color", "Change Font Size", "-",
                                   "Add/Hide Symbol", "Symbol Specification", "Columns"}));

    // Below the last row there is no item, and so no menu.
    bool shown = false;
    {
        Answerer answerer([&](QWidget* popup) {
            shown = true;
            popup->close();
        });
        const QRect last = cellRect(watchRows() - 1, Symbol);
        emit watch()->customContextMenuRequested(QPoint(last.center().x(), last.bottom() + 3 * last.height()));
        QTest::qWait(200);
    }
    QVERIFY(!shown);
}

void TestMarketWatch::readOnlyLoginRefusesNewOrder()
{
    QVERIFY(startWithSymbols(fiveSymbols, QJsonObject{{"is_investor_password", true}}));
    QVERIFY(static_cast<TestWindow*>(session->window.get())->terminal()->session()->isReadOnly());
    showWindow();
    QStringList warnings;
    auto answer = [&](QWidget* widget) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            return pick(menu, QStringLiteral("New Order"));
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            warnings << box->windowTitle() + QLatin1String(": ") + box->text();
        widget->close();
    };
    const QString warning = QStringLiteral("Warning: Trade operations restricted in Read Only Mode.");

    rightClickRow(0, answer);
    QVERIFY(waitUntil([&] { return !warnings.isEmpty(); }, 10000));
    QCOMPARE(warnings, QStringList{warning});

    Answerer answerer(answer);
    emit watch()->doubleClicked(watch()->model()->index(1, Bid));
    QCOMPARE(warnings, (QStringList{warning, warning}));
}

void TestMarketWatch::fontSizeChoice()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    showWindow();
    QStringList seen;
    rightClickRow(0, [&](QWidget* widget) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            return pick(menu, QStringLiteral("Change Font Size"));
        if (auto* input = qobject_cast<QInputDialog*>(widget)) {
            seen << input->windowTitle() << input->labelText() << input->comboBoxItems().join(QLatin1Char(','))
                 << input->textValue() << (input->isComboBoxEditable() ? "editable" : "fixed");
            input->setTextValue(QStringLiteral("11"));
            return input->accept();
        }
        widget->close();
    });
    QCOMPARE(seen, (QStringList{"Select Font Size", "Font Size:", "7,8,9,10,11,12", "7", "fixed"}));
    QCOMPARE(watch()->font().pointSize(), 11);
    // Rows of size + 5 pixels, or as low as the header allows for that font.
    QHeaderView* rows = watch()->verticalHeader();
    QCOMPARE(rows->defaultSectionSize(), qMax(11 + 5, rows->minimumSectionSize()));

    // Refusing the choice changes nothing.
    rightClickRow(0, [&](QWidget* widget) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            return pick(menu, QStringLiteral("Change Font Size"));
        if (auto* input = qobject_cast<QInputDialog*>(widget)) {
            input->setTextValue(QStringLiteral("7"));
            return input->reject();
        }
        widget->close();
    });
    QCOMPARE(watch()->font().pointSize(), 11);

    // The next fill gives the table its usual style again.
    auto* field = session->window->findChild<QLineEdit*>("txt_symbol");
    field->setText(QStringLiteral("usd"));
    emit field->editingFinished();
    QVERIFY(watch()->font().pointSize() != 11);
}

void TestMarketWatch::colourChoice_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<ColourAnswers>("answers");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QString>("styleSheet");
    QTest::newRow("one color") << "one color" << ColourAnswers{{"Select Table Color", "#123456"}}
                               << QStringList{"Select Table Color #ffffff"}
                               << "QTableView { background-color: #123456; alternate-background-color: #123456;}";
    QTest::newRow("one color cancelled") << "one color" << ColourAnswers{{"Select Table Color", ""}}
                                         << QStringList{"Select Table Color #ffffff"} << "";
    QTest::newRow("custom design") << "custom design"
                                   << ColourAnswers{{"Select Base Color", "#123456"},
                                                    {"Select Alternate Color", "#abcdef"}}
                                   << QStringList{"Select Base Color #ffffff", "Select Alternate Color #f0f0f0"}
                                   << "QTableView { background-color: #123456; alternate-background-color: #abcdef; }";
    QTest::newRow("custom design, alternate cancelled")
        << "custom design" << ColourAnswers{{"Select Base Color", "#123456"}, {"Select Alternate Color", ""}}
        << QStringList{"Select Base Color #ffffff", "Select Alternate Color #f0f0f0"} << "";
    QTest::newRow("custom design, base cancelled") << "custom design" << ColourAnswers{{"Select Base Color", ""}}
                                                   << QStringList{"Select Base Color #ffffff"} << "";
}

void TestMarketWatch::colourChoice()
{
    QFETCH(QString, button);
    QFETCH(ColourAnswers, answers);
    QFETCH(QStringList, dialogs);
    QFETCH(QString, styleSheet);
    QVERIFY(startWithSymbols(fiveSymbols));
    showWindow();
    QStringList box;
    QStringList seen;
    rightClickRow(0, [&](QWidget* widget) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            return pick(menu, QStringLiteral("Change Color"));
        if (auto* message = qobject_cast<QMessageBox*>(widget)) {
            box << message->windowTitle() << message->text();
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* choice : message->buttons()) {
                box << choice->text();
                if (choice->text() == button)
                    chosen = choice;
            }
            return chosen->click();
        }
        if (auto* colour = qobject_cast<QColorDialog*>(widget)) {
            seen << colour->windowTitle() + QLatin1Char(' ') + colour->currentColor().name();
            const QString chosen = answers.value(colour->windowTitle());
            if (chosen.isEmpty())
                return colour->reject();
            colour->setCurrentColor(QColor(chosen));
            return colour->accept();
        }
        widget->close();
    });
    QCOMPARE(box, (QStringList{"Change Table Color", "Change color for:", "one color", "custom design"}));
    QCOMPARE(seen, dialogs);
    QCOMPARE(watch()->styleSheet(), styleSheet);
}

void TestMarketWatch::columnChooser()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    showWindow();
    QHeaderView* header = watch()->horizontalHeader();
    const QStringList names = {"Symbol", "Bid", "Ask", "Spread", "High", "Low", "Time", "Change %H", "Change %L"};
    // Flips the column `name` in the chooser; gives the entries that were ticked.
    auto toggleColumn = [&](const QString& name) {
        QStringList ticked;
        QStringList entries;
        rightClickRow(0, [&](QWidget* widget) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (!menu) {
                widget->close();
                return;
            }
            if (menu->actions().size() != names.size())
                return pick(menu, QStringLiteral("Columns"));
            entries = entryTexts(menu);
            for (QAction* action : menu->actions()) {
                if (action->isCheckable() && action->isChecked())
                    ticked << action->text();
            }
            pick(menu, name);
        });
        return entries == names ? ticked : QStringList{"<no column chooser>"};
    };
    QCOMPARE(toggleColumn("Bid"), (QStringList{"Symbol", "Bid", "Ask", "Spread", "High", "Low", "Time"}));
    QVERIFY(header->isSectionHidden(1));
    QCOMPARE(toggleColumn("Change %H"), (QStringList{"Symbol", "Ask", "Spread", "High", "Low", "Time"}));
    QVERIFY(!header->isSectionHidden(7));
    QCOMPARE(toggleColumn("Bid"), (QStringList{"Symbol", "Ask", "Spread", "High", "Low", "Time", "Change %H"}));
    QVERIFY(!header->isSectionHidden(1));
    // Hidden columns survive a rebuild of the rows.
    session->peer.push(TradeReplies::symbolList({{"EURUSD", 5}}));
    QVERIFY(waitUntil([&] { return watchRows() == 1; }));
    QVERIFY(!header->isSectionHidden(7));
    QVERIFY(header->isSectionHidden(8));
}

void TestMarketWatch::symbolSheetsFromTheMenu()
{
    QVERIFY(startWithSymbols(fiveSymbols));
    showWindow();
    const int row = TerminalSession::rowOf(watch(), "USDJPY");
    auto openSheet = [&] {
        rightClickRow(row, [&](QWidget* widget) {
            if (auto* menu = qobject_cast<QMenu*>(widget))
                return pick(menu, QStringLiteral("Symbol Specification"));
            widget->close(); // a sheet must not be modal
        });
    };
    openSheet();
    openSheet();
    const QList<QDialog*> sheets = session->window->findChildren<QDialog*>();
    QList<QDialog*> open;
    for (QDialog* sheet : sheets) {
        if (sheet->windowTitle() == QLatin1String("Instrument Specifications - USDJPY"))
            open << sheet;
    }
    QCOMPARE(open.size(), 2);
    for (QDialog* sheet : qAsConst(open)) {
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->isModal());
    }
    QPointer<QDialog> closed = open.first();
    closed->close();
    QVERIFY(waitUntil([&] { return closed.isNull(); }));
}

void TestMarketWatch::priceText_data()
{
    QTest::addColumn<double>("bid");
    QTest::addColumn<double>("ask");
    QTest::addColumn<int>("digits");
    QTest::addColumn<qint64>("spread");
    QTest::newRow("half rounds up") << 0.0 << 0.125 << 2 << qint64(13);
    QTest::newRow("negative spread") << 1.2 << 1.1 << 1 << qint64(-1);
    QTest::newRow("huge quote is bounded") << 0.0 << 1e200 << 10 << qint64(1e15);
    QTest::newRow("infinite quote reads as 0") << 0.0 << 1e300 << 10 << qint64(0);
}

void TestMarketWatch::priceText()
{
    QFETCH(double, bid);
    QFETCH(double, ask);
    QFETCH(int, digits);
    QFETCH(qint64, spread);
    QCOMPARE(PriceText::spreadPoints(bid, ask, digits), spread);
}

void TestMarketWatch::priceTextsAreThoseOfTheExactConversion_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("scale");
    QTest::newRow("0 digits, thousands") << 0 << 1e4;
    QTest::newRow("2 digits, gold") << 2 << 3000.0;
    QTest::newRow("3 digits, yen") << 3 << 200.0;
    QTest::newRow("5 digits, pairs") << 5 << 2.0;
    QTest::newRow("5 digits, tiny") << 5 << 1e-4;
    QTest::newRow("8 digits, coins") << 8 << 1e5;
    QTest::newRow("10 digits, large") << 10 << 1e6;
}

// Prices, amounts and percentages are written without QString::number
// where that is safe; the texts must be the same, ties, signs and the
// limits of a double's precision included.
void TestMarketWatch::priceTextsAreThoseOfTheExactConversion()
{
    QFETCH(int, digits);
    QFETCH(double, scale);
    QRandomGenerator random(20261214u + quint32(digits));
    QStringList wrong;
    auto check = [&](double value) {
        const QString expected = QString::number(value, 'f', digits);
        if (PriceText::price(value, digits) != expected)
            wrong << QStringLiteral("price %1: %2").arg(expected, PriceText::price(value, digits));
        if (PriceText::amount(value) != QString::number(value, 'f', 2))
            wrong << QStringLiteral("amount %1: %2").arg(QString::number(value, 'f', 2), PriceText::amount(value));
        if (PriceText::percentFrom(1.0, 1.0 - value / 100.0)
            != QString::number((1.0 - (1.0 - value / 100.0)) * 100.0, 'f', 2) + QLatin1Char('%'))
            wrong << QStringLiteral("percent of %1").arg(value, 0, 'g', 17);
    };
    const double unit = std::pow(10.0, -digits);
    for (int i = 0; i < 20000 && wrong.size() < 5; ++i) {
        const double value = random.generateDouble() * scale;
        check(value);
        check(-value);
        // Exactly on, and a hair beside, a half of the last digit.
        const double half = (std::floor(value / unit) + 0.5) * unit;
        check(half);
        check(std::nextafter(half, 0.0));
        check(std::nextafter(half, 1e300));
        // A quote already at its digits, as servers send them.
        check(std::round(value / unit) * unit);
    }
    for (const double edge : {0.0, -0.0, 0.5 * unit, -0.4 * unit, 1e14, 999999999.999999, 99999999999999.99})
        check(edge);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
}

// At the window's default size every quote, spread and time reads whole,
// five-digit prices included, also when a quote lengthens a price.
void TestMarketWatch::columnsShowWholeTexts()
{
    QVERIFY(startWithSymbols({{"BTCUSD", 2}, {"EURUSD", 5}, {"USDJPY", 3}}, QJsonObject{{"timezone", "+00:00"}}));
    showWindow();
    auto cut = [&] {
        const int margin = watch()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, watch()) + 1;
        const QFontMetrics metrics(watch()->font());
        QStringList cells;
        for (int row = 0; row < watchRows(); ++row) {
            for (int column = Symbol; column <= Time; ++column) {
                const QString text = TerminalSession::text(watch(), row, column);
                const int needed = metrics.horizontalAdvance(text) + 2 * margin;
                if (needed > watch()->columnWidth(column))
                    cells << QStringLiteral("%1,%2: %3 (%4 in %5)")
                                 .arg(row)
                                 .arg(column)
                                 .arg(text)
                                 .arg(needed)
                                 .arg(watch()->columnWidth(column));
            }
        }
        return cells;
    };
    Quote btc{"BTCUSD", 98765.43, 98777.77, 2, 1797292739}; // 2026-12-14 23:58:59
    btc.askHigh = 99999.99;
    btc.bidLow = 97654.32;
    QVERIFY(pushQuote(btc));
    QVERIFY(pushQuote({"EURUSD", 1.10000, 1.10012, 5, 1797292739}));
    QCOMPARE(TerminalSession::text(watch(), TerminalSession::rowOf(watch(), "BTCUSD"), Time), QString("23:58:59"));
    QVERIFY2(cut().isEmpty(), qPrintable(cut().join("; ")));
    // A new list rebuilds the rows from the stored quotes; the widths follow.
    // (One name less: a new name would soon be hidden by the saved selection.)
    session->peer.push(TradeReplies::symbolList({{"BTCUSD", 2}, {"EURUSD", 5}}));
    QVERIFY(waitUntil([&] { return watchRows() == 2; }));
    QCOMPARE(TerminalSession::text(watch(), TerminalSession::rowOf(watch(), "BTCUSD"), Bid), QString("98765.43"));
    QVERIFY2(cut().isEmpty(), qPrintable(cut().join("; ")));
    // The dock is wide enough for the columns: nothing hides behind a scroll.
    QTRY_VERIFY2(
        watch()->horizontalHeader()->length() <= watch()->viewport()->width(),
        qPrintable(
            QStringLiteral("%1 > %2").arg(watch()->horizontalHeader()->length()).arg(watch()->viewport()->width())));

    // A price past a power of ten widens its column at once.
    btc.bid = 123456.78;
    btc.ask = 1234567.89;
    btc.askHigh = 12345678.91;
    btc.bidLow = 123456.12;
    QVERIFY(pushQuote(btc));
    QVERIFY2(cut().isEmpty(), qPrintable(cut().join("; ")));
}

void TestMarketWatch::columnsFitInEveryLanguage_data()
{
    QTest::addColumn<QString>("languageFile");
    QTest::newRow("English") << QString();
    QTest::newRow("Turkish") << QStringLiteral(":/translations/translations-turkish.qm");
    QTest::newRow("Arabic") << QStringLiteral(":/translations/translations-arabic.qm");
}

// The program's 10-point font, its window filling a 1280x800 screen and a
// live quote stream: in each language every visible column is at least as
// wide as its header and its cells ask, with no horizontal scrolling.
void TestMarketWatch::columnsFitInEveryLanguage()
{
    QFETCH(QString, languageFile);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSize(10);
    QApplication::setFont(font);
    auto restore = qScopeGuard([&] { QApplication::setFont(before); });

    const QList<QPair<QString, int>> symbols{{"EURUSD", 5}, {"GBPUSD", 5}, {"GER40", 1}, {"USDJPY", 3},
                                             {"XAUUSD", 2}, {"US500", 1},  {"BTCUSD", 2}};
    QVERIFY(startWithSymbols(symbols, QJsonObject{{"timezone", "+00:00"}}));
    session->window->resize(1280, 770);
    showWindow();
    session->window->switchLanguage(languageFile);
    const qint64 lastSecond = 1797292799; // 2026-12-14 23:59:59
    for (const auto& symbol : symbols) {
        Quote quote{symbol.first, 18144.3, 18145.3, symbol.second, lastSecond};
        quote.askHigh = 98777.77;
        quote.bidLow = 18141.3;
        QVERIFY(pushQuote(quote));
    }
    LiveTableView* table = watch();
    QCOMPARE(TerminalSession::text(table, 0, Time), QStringLiteral("23:59:59"));
    auto tooNarrow = [&] {
        QStringList columns;
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            if (table->isColumnHidden(column))
                continue;
            const int wanted = qMax(static_cast<QAbstractItemView*>(table)->sizeHintForColumn(column),
                                    table->horizontalHeader()->sectionSizeHint(column));
            if (table->columnWidth(column) < wanted)
                columns << QStringLiteral("%1 %2 < %3")
                               .arg(table->model()->headerData(column, Qt::Horizontal).toString())
                               .arg(table->columnWidth(column))
                               .arg(wanted);
        }
        if (table->horizontalScrollBar()->maximum() > 0)
            columns << QStringLiteral("scrolls by %1").arg(table->horizontalScrollBar()->maximum());
        return columns;
    };
    QTRY_VERIFY2(tooNarrow().isEmpty(), qPrintable(tooNarrow().join(QStringLiteral("; "))));
}

// Before a login fills the list, the empty market watch still shows every
// header whole, at the program's font and the window's default size.
void TestMarketWatch::headersReadWholeBeforeAnyList()
{
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSize(10);
    QApplication::setFont(font);
    auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    session->client = std::make_unique<TradeClient>();
    session->window = std::make_unique<TestWindow>(session->client.get());
    showWindow();
    LiveTableView* table = watch();
    QCOMPARE(table->model()->rowCount(), 0);
    QStringList cut;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        if (!table->isColumnHidden(column)
            && table->columnWidth(column) < table->horizontalHeader()->sectionSizeHint(column))
            cut << table->model()->headerData(column, Qt::Horizontal).toString();
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestMarketWatch)
#include "tst_marketwatch.moc"
