#pragma once

#include <algorithm>

// Price digits come from the server. They are clamped before any use as a
// format precision, since an absurd precision makes text conversion crawl.
namespace PriceDigits {

constexpr int Max = 10;

inline int clamped(int digits)
{
    return std::clamp(digits, 0, Max);
}

} // namespace PriceDigits
