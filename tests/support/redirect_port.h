#pragma once

#include "nv_app_config/app_config_service.h"
#include "support/run_task.h"

#include <QTcpServer>

// A loopback port nobody listens on at the moment of asking.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Points the sign-in's loopback redirect of the stored client settings at a free port of the test's
// own, so that parallel tests never meet on the fixed one; returns the port.
inline quint16 useFreeRedirectPort(AppConfigService &config)
{
    const auto port = freePort();
    Json windows = config.read(QStringLiteral("windows"));
    windows["OAUTH_REDIRECT_URI"] = QStringLiteral("http://127.0.0.1:%1/oauth/callback").arg(port).toStdString();
    runTask(config.write(QStringLiteral("windows"), windows));
    return port;
}
