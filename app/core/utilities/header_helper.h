#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Opens the main socket link anew with the current event configuration, presenting the operator's
// access token (renewed when it has expired) at every connection, and shows its state in the
// status bar.
namespace HeaderHelper {
QCoro::Task<> initSocketAndStatusBar();
// The status bar's text for a connected or a lost link.
QString message(bool connected);
} // namespace HeaderHelper
