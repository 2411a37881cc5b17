#pragma once

#include "support/dev_servers.h"

#include <QObject>
#include <QTest>

#include <memory>

// A test class whose cases run against one start of the development servers.
class DevServersTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<DevServers> _servers;

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
    }
    void cleanupTestCase() { _servers.reset(); }
};
