#pragma once

// Position of each colour in the eight-colour list that chart windows and
// ChartManager exchange.
enum class ChartColorRole : int {
    Background = 0,
    Axis = 1,
    Line = 2,
    BullCandle = 3,
    BearCandle = 4,
    Grid = 5,
    BullOutline = 6,
    BearOutline = 7,
};

constexpr int ChartColorRoleCount = 8;
