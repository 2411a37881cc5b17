#pragma once

#include "core/models/event_registration.h"
#include "core/models/stavo.h"

#include <QCoro/QCoroTask>

#include <memory>

// Loads the stored event configuration into the newly registered, empty `Stavo`. A failure ("Record
// not found" on a first start, "Invalid Stavo") is logged and leaves the record empty.
QCoro::Task<> loadStoredStavo(std::shared_ptr<Stavo> registered);

// Loads the signed-in user's registration into the registered `EventRegistration`. Nothing
// in the program writes its store, so this normally logs "Record not found" and leaves it as it was.
QCoro::Task<> loadStoredRegistration(std::shared_ptr<EventRegistration> registered);
