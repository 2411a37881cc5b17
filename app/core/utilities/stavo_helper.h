#pragma once

#include "core/models/stavo.h"

#include <QCoro/QCoroTask>

// Fetches, stores and clears the event configuration. The registered Stavo is filled in place, so
// every holder of it sees the current event.
namespace StavoHelper {

// GETs the configuration envelope at `url` (no sign-in), which must hold exactly one record,
// stores it as the only record of the "stavo" store and copies it into the registered Stavo.
QCoro::Task<Stavo> fetchOneStavoFromApi(QString url);
// Empties the "stavo" store and saves `stavo`; the record as read back.
QCoro::Task<Stavo> saveAllStavosToDocstore(Stavo stavo);
// The short code of `stavo`, by default of the registered record.
QString getEventShortCode(const std::optional<Stavo> &stavo = std::nullopt);
// Empties the "stavo" store and the registered record.
QCoro::Task<> clear();

} // namespace StavoHelper
