#pragma once

#include "Position.h"

#include <QJsonObject>
#include <QList>

// An open-positions reply ("res_code" 4) read into records: the account's
// money figures and, in a reply marked last, the open positions.
struct OpenPositionsReply
{
    double balance = 0.0;
    double margin = 0.0; // used by the open positions
    double credit = 0.0;
    // Only a reply marked last completes the list; the others carry the
    // figures alone.
    bool isLast = false;
    QList<Position> positions; // as sent, duplicates included
    // The positions' swaps; a missing or null swap adds nothing.
    double swap = 0.0;

    // Missing or non-numeric figures read as 0; a missing mark as not last.
    static OpenPositionsReply fromJson(const QJsonObject& object);
};
