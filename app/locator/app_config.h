#pragma once

#include "nv_app_config/app_config_service.h"

#include <QCoro/QCoroTask>

// Registers the configuration store and service for the documents folder `directory`, loads the
// configuration and returns its map.
QCoro::Task<Json> setupAppConfig(QString directory);
// Records the documents folder and, on the first start, a new device identifier.
QCoro::Task<> initAppConfig(std::shared_ptr<AppConfigService> service, QString directory);
