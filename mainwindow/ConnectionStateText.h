#pragma once

#include "ConnectionState.h"

#include <QColor>
#include <QString>

namespace ConnectionStates {

// The status bar's text for the state, translated.
QString text(ConnectionState state);
QColor colour(ConnectionState state);

enum class Indicator { None, Connected, Disconnected };
// The icon beside the text: connected, broken off (disconnected, failed,
// timed out) or none while something is under way.
Indicator indicator(ConnectionState state);

} // namespace ConnectionStates
