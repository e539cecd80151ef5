#pragma once

// Registers the types that travel over queued connections:
// "QTimeZone", "TickData" and "QList<TickData>" among them.
void registerMetaTypes();
