#pragma once

#include <QLatin1String>

// The kind of a trade-table row, kept as user data of its column-0 cell;
// the close icon, the double click and the context menu decide by it.
namespace TradeRowKind {
inline constexpr QLatin1String Position("position");
inline constexpr QLatin1String Order("order");
} // namespace TradeRowKind
