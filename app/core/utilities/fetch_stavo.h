#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class EventTakeUp;

// The top menu's "Refresh": takes up the event configuration at `url` again. A failure is logged
// and changes nothing.
QCoro::Task<> fetchStavo(QString url, std::shared_ptr<EventTakeUp> takeUp);
