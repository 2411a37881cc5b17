#pragma once

#include <QCoro/QCoroTask>

// Fills the service registry, in its fixed order; completes when every hook has finished.
QCoro::Task<> setupLocator();
