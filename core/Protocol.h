#pragma once

#include <QLatin1String>
#include <QtGlobal>

// Codes and keys of the trade-server conversation: one JSON object per
// WebSocket text frame, requests by "req_code", replies by "res_code".
// Build requests with ProtocolRequests; nothing else spells a key.
namespace Protocol {

constexpr int DefaultTradePort = 9001;
constexpr int KeepAliveIdleMs = 3000;           // quiet time before a ping
constexpr int PongTimeoutMs = 1500;             // wait for the pong before giving up
constexpr int ReconnectDelayMs = 3000;          // pause before opening a lost socket again
constexpr int LotUnits = 10000;                 // volumes travel in 1/10000 lot
constexpr int MaxReplyBytes = 64 * 1024 * 1024; // larger replies are refused, not held

namespace RequestCode {
enum : int { Login = 1, ChartHistory = 3, Trade = 4, TradeHistory = 5 };
}

namespace ReplyCode {
enum : int {
    Login = 1,
    Price = 2,
    ChartHistory = 3,
    OpenPositions = 4,
    TradeHistory = 5,
    PendingOrders = 6,
    TradeResponse = 7,
    SymbolList = 8,
};
}

// The "type" of a trade request (req_code 4). Type 2 is never sent.
namespace TradeType {
enum : int {
    NewOrder = 0,
    ModifyPending = 1,
    DeletePending = 3,
    ClosePosition = 4,
    AccountData = 5,
    CloseAll = 9,
    CloseBy = 10,
};
}

// "order_type" of a new order and "type" of a pending order.
namespace OrderType {
enum : int {
    Buy = 0,
    Sell = 1,
    BuyLimit = 2,
    SellLimit = 3,
    BuyStop = 4,
    SellStop = 5,
    BuyStopLimit = 6,
    SellStopLimit = 7,
};
inline bool isMarket(int type)
{
    return type == Buy || type == Sell;
}
inline bool isPending(int type)
{
    return type >= BuyLimit && type <= SellStopLimit;
}
inline bool isStopLimit(int type)
{
    return type == BuyStopLimit || type == SellStopLimit;
}
inline bool isBuySide(int type)
{
    return type >= 0 && type % 2 == 0;
}
// The trade table's words for a type ("buy", "sell limit", ...); empty when
// unknown. These English words are what files hold; a table shows them
// translated in the "TableWords" context.
inline const char* text(int type)
{
    static const char* const texts[] = {QT_TRANSLATE_NOOP("TableWords", "buy"),
                                        QT_TRANSLATE_NOOP("TableWords", "sell"),
                                        QT_TRANSLATE_NOOP("TableWords", "buy limit"),
                                        QT_TRANSLATE_NOOP("TableWords", "sell limit"),
                                        QT_TRANSLATE_NOOP("TableWords", "buy stop"),
                                        QT_TRANSLATE_NOOP("TableWords", "sell stop"),
                                        QT_TRANSLATE_NOOP("TableWords", "buy limit stop"),
                                        QT_TRANSLATE_NOOP("TableWords", "sell limit stop")};
    return type >= Buy && type <= SellStopLimit ? texts[type] : "";
}
} // namespace OrderType

// "t_time" of a pending order.
namespace ExpiryKind {
enum : int { GoodTillCancelled = 0, Today = 1, Specified = 2 };
}

// "sub_type" of a close-all request.
namespace CloseAllMode {
enum : int { All = 0, Profit = 1, Loss = 2 };
}

// "status" of a trade response.
namespace TradeStatus {
enum : int {
    Placed = 10003,
    DoneAccepted = 10008,
    Done = 10009,
    TradeDisabled = 10017,
    MarketClosed = 10018,
    NoMoney = 10019,
    PriceChanged = 10020,
    NoPrice = 10021,
    InvalidOrderType = 10035,
};
}

// The "type" of the login request, always 3.
constexpr int LoginRequestType = 3;

namespace Key {
// envelope
inline constexpr QLatin1String ReqCode("req_code");
inline constexpr QLatin1String ResCode("res_code");
inline constexpr QLatin1String Login("login");
// login request and reply
inline constexpr QLatin1String Id("id");
inline constexpr QLatin1String Password("password");
inline constexpr QLatin1String Type("type");
inline constexpr QLatin1String State("state");
inline constexpr QLatin1String IsInvestorPassword("is_investor_password");
inline constexpr QLatin1String Timezone("timezone");
// account fields of the login reply
inline constexpr QLatin1String AccountName("name");
inline constexpr QLatin1String AccountGroup("group");
inline constexpr QLatin1String Currency("currency");
inline constexpr QLatin1String DepositCurrency("deposit_currency");
// history requests and replies
inline constexpr QLatin1String From("from");
inline constexpr QLatin1String To("to");
inline constexpr QLatin1String Interval("interval");
inline constexpr QLatin1String Array("array");
inline constexpr QLatin1String DateTime("datetime");
inline constexpr QLatin1String Open("open");
inline constexpr QLatin1String High("high");
inline constexpr QLatin1String Low("low");
inline constexpr QLatin1String Close("close");
// prices
inline constexpr QLatin1String Symbol("symbol");
inline constexpr QLatin1String Timestamp("timestamp");
inline constexpr QLatin1String ServerTime("server_time");
inline constexpr QLatin1String TimeMsc("tm_ms");
inline constexpr QLatin1String Bid("bid");
inline constexpr QLatin1String Ask("ask");
inline constexpr QLatin1String Volume("volume");
inline constexpr QLatin1String Digits("digits");
inline constexpr QLatin1String BidHigh("bid_high");
inline constexpr QLatin1String BidLow("bid_low");
inline constexpr QLatin1String AskHigh("ask_high");
inline constexpr QLatin1String AskLow("ask_low");
inline constexpr QLatin1String MinVolume("min_vol");
inline constexpr QLatin1String MaxVolume("max_vol");
inline constexpr QLatin1String StepVolume("step_vol");
// symbols
inline constexpr QLatin1String Description("desc");
inline constexpr QLatin1String Path("path");
inline constexpr QLatin1String SymbolContractSize("c_size");
// positions and orders
inline constexpr QLatin1String Ticket("ticket");
inline constexpr QLatin1String Time("time");
inline constexpr QLatin1String CloseTime("time_c");
inline constexpr QLatin1String Price("price");
inline constexpr QLatin1String OpenPrice("price_o");
inline constexpr QLatin1String ClosePrice("price_c");
inline constexpr QLatin1String TriggerPrice("s_price");
inline constexpr QLatin1String StopLoss("sl");
inline constexpr QLatin1String TakeProfit("tp");
inline constexpr QLatin1String ContractSize("csize");
inline constexpr QLatin1String Profit("profit");
inline constexpr QLatin1String ProfitRate("r_profit");
inline constexpr QLatin1String Swap("swap");
inline constexpr QLatin1String Fee("fee");
// account fields of the positions reply
inline constexpr QLatin1String Balance("balance");
inline constexpr QLatin1String Margin("margin");
inline constexpr QLatin1String Credit("credit");
inline constexpr QLatin1String IsLast("is_last");
// trade-history reply
inline constexpr QLatin1String Positions("positions");
inline constexpr QLatin1String Orders("orders");
inline constexpr QLatin1String Deals("deals");
inline constexpr QLatin1String Order("order");
inline constexpr QLatin1String Commission("commission");
inline constexpr QLatin1String Comment("comment");
// trade requests and responses
inline constexpr QLatin1String OrderType("order_type");
inline constexpr QLatin1String ExpiryKind("t_time");
inline constexpr QLatin1String ExpiryMinutes("exp_mins");
inline constexpr QLatin1String OrderId("order_id");
inline constexpr QLatin1String PositionId("position_id");
inline constexpr QLatin1String PositionById("position_by_id");
inline constexpr QLatin1String SubType("sub_type");
inline constexpr QLatin1String Status("status");
inline constexpr QLatin1String Message("msg");
inline constexpr QLatin1String FailReason("fail_reason");
} // namespace Key

} // namespace Protocol
