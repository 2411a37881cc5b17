#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A desktop configuration of a test's own (XDG_CONFIG_HOME, XDG_DATA_HOME): the default
// applications the program reaches through xdg-open, as it reaches a person's. The headless test
// browser (headless_chromium.sh) records the browsers it starts; `endBrowsers` ends them.
class TestDesktop {
public:
    TestDesktop()
    {
        const QDir desktop(_dir.path());
        desktop.mkpath(QStringLiteral("config"));
        desktop.mkpath(QStringLiteral("data/applications"));
        browsers = desktop.filePath(QStringLiteral("browsers.txt"));
    }
    ~TestDesktop() { endBrowsers(); }

    QString path(const QString &name) const { return QDir(_dir.path()).filePath(name); }

    // The application `name` runs `command` with the file or address, for each of `types`.
    bool setDefault(const QString &name, const QByteArray &command, const QStringList &types)
    {
        QFile entry(path(QStringLiteral("data/applications/") + name + QStringLiteral(".desktop")));
        if (!entry.open(QIODevice::WriteOnly))
            return false;
        entry.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + command + "\nMimeType="
                    + types.join(QLatin1Char(';')).toUtf8() + ";\n");
        for (const auto &type : types)
            _defaults[type] = name + QStringLiteral(".desktop");
        QFile list(path(QStringLiteral("config/mimeapps.list")));
        if (!list.open(QIODevice::WriteOnly))
            return false;
        list.write("[Default Applications]\n");
        for (auto it = _defaults.cbegin(); it != _defaults.cend(); ++it)
            list.write((it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8());
        return true;
    }

    // The headless Chromium of the tests as the web browser.
    bool useTestBrowser(const QString &script)
    {
        return setDefault(QStringLiteral("stavo-test-browser"), script.toLocal8Bit() + " %u", {QStringLiteral("x-scheme-handler/http")});
    }

    void addTo(QProcessEnvironment &environment) const
    {
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("STAVO_BROWSER_PIDS"), browsers);
    }

    // For a program of the test's own process.
    void apply() const
    {
        QProcessEnvironment environment;
        addTo(environment);
        for (const auto &key : environment.keys())
            qputenv(key.toLocal8Bit().constData(), environment.value(key).toLocal8Bit());
    }

    // The browsers started so far, with their profiles.
    void endBrowsers()
    {
        QFile list(browsers);
        if (!list.open(QIODevice::ReadOnly))
            return;
        for (const auto &line : list.readAll().split('\n')) {
            const auto parts = line.split(' ');
            if (parts.size() == 2) {
                QProcess::execute(QStringLiteral("kill"), {QString::fromLatin1(parts[0])});
                QDir(QString::fromLocal8Bit(parts[1])).removeRecursively();
            }
        }
        list.remove();
    }

    QString browsers;

private:
    QTemporaryDir _dir;
    QMap<QString, QString> _defaults;
};
