/*
 * Downloads the program's installer, checks its signature on a worker thread, opens it and ends
 * the program. `onDownloadPressed` starts `updater` as an unawaited task. `updater` raises the
 * program-wide `RunningDownload` flag, awaits `downloadUpdatePackage` and then `triggerPackage`,
 * and lowers the flag afterwards. Every outcome is reported through `_stopWith`, which logs the
 * reason, stores it as the progress text and notifies listeners; `onReceiveProgress` rewrites the
 * same text during the transfer. Each model listens to the shared flag, so every debug page
 * re-renders when a download starts or ends.
 */
#include "settings_debug_view_mdl.h"

#include "core/utilities/download_file_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_async/unawaited.h"
#include "nv_exception/nv_exception.h"
#include "nv_network_client/http_error.h"
#include "plugin_api/host_plugins.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcSettingsDebugUpdater, "SettingsDebugViewMdl>updater")

namespace {

// The one installer download of the program: whether it runs, announced to every debug page.
class RunningDownload : public QObject {
    Q_OBJECT

public:
    // A function-local static, built on first use: one instance per program.
    static RunningDownload &instance()
    {
        static RunningDownload one;
        return one;
    }
    bool running() const { return _running; }
    void setRunning(bool running)
    {
        _running = running;
        // Every call emits `changed`, and each model forwards it to its listeners.
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    bool _running = false;
};

// https anywhere; plain http only to this computer (the development servers).
bool isAllowedInstallerAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const auto scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    return scheme == QStringLiteral("http")
        && (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(url.host()).isLoopback());
}

QString statusFailure(int status)
{
    return QStringLiteral("Download failed: the server answered with status %1").arg(status);
}

std::optional<qint64> announcedLength(const NetResponse &response)
{
    // The header name is matched without case, and the first such header with a numeric value
    // wins; a non-numeric value is skipped.
    for (const auto &[name, value] : response.headers) {
        bool ok = false;
        const auto length = value.toLongLong(&ok);
        if (name.compare("content-length", Qt::CaseInsensitive) == 0 && ok)
            return length;
    }
    return std::nullopt;
}

} // namespace

SettingsDebugViewMdl::SettingsDebugViewMdl(Services services)
    : _services(std::move(services))
{
    // The singleton's change signal reaches this model's listeners; the connection uses this model
    // as its context.
    connect(&RunningDownload::instance(), &RunningDownload::changed, this, &SettingsDebugViewMdl::notifyListeners);
}

bool SettingsDebugViewMdl::isDownloading()
{
    return RunningDownload::instance().running();
}

void SettingsDebugViewMdl::onDownloadPressed()
{
    if (isDownloading())
        return;
    unawaited(updater(), lcSettingsDebugUpdater);
}

QCoro::Task<> SettingsDebugViewMdl::updater()
{
    auto self = selfAs<SettingsDebugViewMdl>();
    // Checked again here because `updater` is public and can be called without the button.
    if (isDownloading())
        co_return;
    // The flag is set before the first suspension, so a press during the download is refused and
    // every page's button greys out.
    RunningDownload::instance().setRunning(true);
    std::optional<QString> path;
    try {
        path = co_await downloadUpdatePackage();
        co_await triggerPackage(path);
    } catch (...) {
        // An exception from either step ends here with the prefix "Not started: ", and execution
        // falls through to clear the flag.
        _stopWith(QStringLiteral("Not started: ") + exceptionText(std::current_exception()));
    }
    RunningDownload::instance().setRunning(false);
}

QCoro::Task<std::optional<QString>> SettingsDebugViewMdl::downloadUpdatePackage()
{
    auto self = selfAs<SettingsDebugViewMdl>();
    // Strict parsing leaves a malformed address invalid, and the check below then refuses it.
    const QUrl address(_services.config->installerUrl(), QUrl::StrictMode);
    if (!isAllowedInstallerAddress(address)) {
        _stopWith(QStringLiteral("Not downloaded: the installer address must be an https address"));
        co_return std::nullopt;
    }
    const QDir folder(_services.installFolder());
    // Creates the folder and any missing parents; it also succeeds when the folder already exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        _stopWith(QStringLiteral("Not downloaded: cannot make the folder %1").arg(folder.path()));
        co_return std::nullopt;
    }
    const auto target = folder.filePath(installerName);
    // The partial copy sits in the same folder as its final place, under the download prefix, so
    // finishing takes a rename within one folder.
    const auto partial = folder.filePath(DownloadFileHelper::downloadingPrefix + installerName);
    // An installer of an earlier run is replaced, whatever becomes of this one.
    QFile::remove(target);

    auto downloads = _services.downloads;
    // The callback holds only a weak reference, so progress arriving after the model is gone does
    // nothing.
    DownloadProgress progress = [weak = weak_from_this()](qint64 received, qint64 total) {
        if (auto model = std::static_pointer_cast<SettingsDebugViewMdl>(weak.lock()))
            model->onReceiveProgress(received, total);
    };
    // Built before the co_await: see the README on GCC 12.
    auto url = address.toString(QUrl::FullyEncoded);
    NetResponse response;
    std::optional<QString> failure;
    try {
        // The transfer removes the partial copy itself on a status other than 200, a short body or
        // a failed write.
        response = co_await downloads->download(std::move(url), partial, std::move(progress));
    } catch (const HttpError &e) {
        // An HTTP error that carries a status is reported by its status; otherwise its own text is
        // used.
        failure = e.status ? statusFailure(*e.status) : QStringLiteral("Download failed: ") + e.toString();
    } catch (...) {
        failure = QStringLiteral("Download failed: ") + exceptionText(std::current_exception());
    }
    // The checks run in order and the first failure wins: a 200 announcing 1000 bytes with 900
    // saved gives "900 of 1000 bytes saved".
    if (!failure && response.statusCode != 200)
        failure = statusFailure(response.statusCode);
    const auto length = announcedLength(response);
    if (!failure && !length)
        failure = QStringLiteral("Download failed: the server did not announce the installer's length");
    // `*length` is read only when no failure is set, which the check above guarantees means a
    // length was found.
    if (!failure && QFileInfo(partial).size() != *length)
        failure = QStringLiteral("Download failed: %1 of %2 bytes saved").arg(QFileInfo(partial).size()).arg(*length);
    if (failure) {
        // The partial copy is removed on every failure, whatever the transfer already removed.
        QFile::remove(partial);
        _stopWith(*failure);
        co_return std::nullopt;
    }
    // The earlier removal of `target` frees the name for the rename.
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        _stopWith(QStringLiteral("Download failed: cannot save %1").arg(target));
        co_return std::nullopt;
    }
    co_return target;
}

QCoro::Task<> SettingsDebugViewMdl::triggerPackage(std::optional<QString> path)
{
    auto self = selfAs<SettingsDebugViewMdl>();
    // No path means the download already reported why it stopped.
    if (!path)
        co_return;
    // Held until the start is done: on Windows the checked file stays open against replacement.
    // The check reads the whole file and walks the certificate chain: it runs on a worker thread,
    // so the window keeps painting and answering meanwhile.
    auto check = [codeSignature = _services.codeSignature, installer = *path,
                  publisher = _services.config->installerPublisherSha256()] {
        // The lambda holds its own copies of the service pointer, path and pin, so the worker
        // thread never touches the model.
        return codeSignature->checkPublisher(installer, publisher);
    };
    auto checking = QtConcurrent::run(std::move(check));
    const auto checked = co_await checking;
    if (!checked.failure.isEmpty()) {
        // A file that fails the check is deleted so it cannot be started later.
        QFile::remove(*path);
        _stopWith(QStringLiteral("Not started: ") + checked.failure);
        co_return;
    }
    auto downloads = _services.downloads;
    // Opens the path the check returned, not the path it was given.
    co_await downloads->openFile(checked.path);
    _stopWith(QStringLiteral("Started: Stavo closes for the update"));
    // Without an `endProgram` callback the program keeps running after the start.
    if (_services.endProgram)
        _services.endProgram();
}

void SettingsDebugViewMdl::onReceiveProgress(qint64 received, qint64 total)
{
    // With a known total, 512 of 2048 gives "512/2048 25.0%"; a total of 0 or less gives just
    // "512".
    if (total > 0) {
        const auto percentage = QString::number(static_cast<double>(received) * 100.0 / static_cast<double>(total), 'f', 1);
        _progressText = QStringLiteral("%1/%2 %3%").arg(received).arg(total).arg(percentage);
    } else {
        _progressText = QString::number(received);
    }
    notifyListeners();
}

void SettingsDebugViewMdl::_stopWith(const QString &reason)
{
    // The reason is logged under the updater category as well as shown.
    qCInfo(lcSettingsDebugUpdater).noquote() << reason;
    _progressText = reason;
    notifyListeners();
}

#include "settings_debug_view_mdl.moc"
