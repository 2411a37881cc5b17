#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class AppConfigService;

// Fetches the event configuration at `url` again and takes it up: stored, its media types
// registered, its socket address recorded, the top bar refreshed. A failure is logged and changes
// nothing.
QCoro::Task<> fetchStavo(QString url, std::shared_ptr<AppConfigService> appConfig);
