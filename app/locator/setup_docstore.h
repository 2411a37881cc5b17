#pragma once

#include "base_and_locator/setup.h"
#include "nv_app_config/app_config_service.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_file_helper/file_helper.h"

#include <QDir>

// The folder of the per-event stores: the documents folder joined with "hostDirectory", created
// when missing.
inline QCoro::Task<QString> _createDbDirectory()
{
    const auto config = locate<AppConfigService>();
    const auto documents = config->documentsPath();
    const auto host = config->hostDirectory();
    if (documents.isEmpty() || host.isEmpty())
        throw NvException(QStringLiteral("hostDirectory is not configured"));
    co_return co_await FileHelper::createDirectory(QDir(documents).filePath(host));
}

// Registers the local store client of records T and queries Q: the store `storeName` in the file
// "<storeName>.db" of the per-event folder. The file is opened on first use.
template<RepoRecord T, std::derived_from<RepoQuery> Q>
QCoro::Task<> setupDocstore(QString storeName, typename DocstoreClient<T, Q>::Factory fromJson)
{
    const auto directory = co_await _createDbDirectory();
    // Built before the co_await: see the README on capturing lambdas in coroutines.
    std::function<std::shared_ptr<DocstoreClient<T, Q>>()> client = [directory, storeName, fromJson] {
        return std::make_shared<DocstoreClient<T, Q>>(directory, storeName + QStringLiteral(".db"), fromJson, QStringLiteral("id"));
    };
    co_await setup<DocstoreClient<T, Q>>(std::move(client));
}
