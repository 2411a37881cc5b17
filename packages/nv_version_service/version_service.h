#pragma once

#include <QObject>
#include <QString>

#include <functional>

struct PackageInfo {
    QString version;
    QString buildNumber;
};

// The program's version and build number. Both are empty until the platform has answered; the
// answer is asked for on construction and arrives from the event loop (changed() then fires).
class VersionService : public QObject {
    Q_OBJECT

public:
    explicit VersionService(std::function<PackageInfo()> platform);

    QString version() const { return _info.version; }
    QString buildNumber() const { return _info.buildNumber; }
    // "(38)", or empty while there is no build number.
    QString getBuildNumber() const;

Q_SIGNALS:
    void changed();

private:
    PackageInfo _info;
};
