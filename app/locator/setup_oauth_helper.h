#pragma once

#include "nv_repo/filter.h"

#include <QCoro/QCoroTask>

// Registers the AuthHelper with a sign-in service built from the application configuration
// `config` and the registered event configuration; with `reSet` it replaces the registered one.
QCoro::Task<> setupOAuthHelper(Json config, bool reSet = false);
