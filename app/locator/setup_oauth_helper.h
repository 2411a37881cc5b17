#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class AppConfigService;
class WindowsOAuthHelper;
struct Stavo;

// The sign-in service of the event `stavo`, with the desktop values of the application
// configuration `config`.
std::shared_ptr<WindowsOAuthHelper> signInService(const AppConfigService &config, const Stavo &stavo);

// Registers the current sign-in (CurrentSignIn) with the sign-in service of the registered event
// configuration; with `reSet`, the registered one (one for the whole run) takes that service instead.
QCoro::Task<> setupOAuthHelper(std::shared_ptr<AppConfigService> config, bool reSet = false);
