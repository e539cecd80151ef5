#pragma once

#include <QString>

// Symbol names come from the server and key every per-symbol map, so an
// absurd name is refused where it is read rather than kept for ever.
namespace SymbolName {

constexpr int MaxLength = 64;

// Not empty, at most MaxLength characters, no control characters.
bool isAcceptable(const QString& name);

} // namespace SymbolName
