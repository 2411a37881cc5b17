#pragma once

#include "nv_docstore_client/database.h"

#include <QCoro/QCoroTask>

#include <memory>

// The configuration's local store: "app_config_docstore.db" in the documents folder, store
// "app_config", one record {"key", "value"} per configuration key under a generated record key.
class AppConfigDocstore {
public:
    static inline const QString fileName = QStringLiteral("app_config_docstore.db");
    static inline const QString storeName = QStringLiteral("app_config");

    explicit AppConfigDocstore(QString directory);

    // Opens the database on first use and keeps it open.
    QCoro::Task<docstore::Database *> getDB();
    QCoro::Task<> saveAsKeyValue(QString key, Json value);
    QCoro::Task<Json> getAppConfig() { return getAsMap(); }
    // Every stored pair; of two records with the same "key", the later one wins.
    QCoro::Task<Json> getAsMap();

    QString _fixPath() const;

private:
    std::optional<docstore::Key> _findFirstRecordByKey(docstore::Database &db, const QString &key) const;
    void _save(docstore::Database &db, const Json &record);
    void _update(docstore::Database &db, const docstore::Key &recordKey, const Json &record);

    QString _directory;
    std::unique_ptr<docstore::Database> _database;
};
