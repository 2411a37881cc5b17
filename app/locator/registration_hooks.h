#pragma once

#include "core/models/stavo.h"

#include <QCoro/QCoroTask>

#include <memory>

// Loads the stored event configuration into the newly registered, empty `Stavo`. A failure ("Record
// not found" on a first start, "Invalid Stavo") is logged and leaves the record empty.
QCoro::Task<> loadStoredStavo(std::shared_ptr<Stavo> registered);
