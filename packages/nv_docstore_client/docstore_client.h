#pragma once

#include "database.h"
#include "docstore_exception.h"
#include "nv_repo/repo.h"

#include <QDir>

#include <functional>
#include <memory>

// The repository of one local store: records of type T kept in a database file of their own,
// "<store>.db" in the given folder, keyed by the text form of their "id".
template<RepoRecord T, std::derived_from<RepoQuery> Q>
class DocstoreClient : public Repo<T, Q> {
public:
    using Factory = std::function<T(const Json &)>;

    DocstoreClient(QString directory, QString fileName, Factory factory, QString keyField = QStringLiteral("id"))
        : _directory(std::move(directory))
        , _fileName(std::move(fileName))
        , _factory(std::move(factory))
        , _keyField(std::move(keyField))
    {
    }

    // The store's name: the file name before its first ".".
    QString databaseName() const { return _fileName.section(QLatin1Char('.'), 0, 0); }
    QString _fixPath() const { return _directory + QLatin1Char('/') + _fileName; }

    // Opens the database on first use and keeps it open. A database that cannot be opened fails
    // this call, and the next one tries again.
    docstore::Database &getDB()
    {
        if (!_database)
            _database = docstore::Database::open(_fixPath());
        return *_database;
    }

    QCoro::Task<T> saveOne(T record)
    {
        const auto map = storedForm(record);
        getDB().put(databaseName(), keyOf(map), map);
        co_return _factory(map);
    }

    QCoro::Task<std::vector<T>> saveAll(std::vector<T> records) override
    {
        std::vector<T> saved;
        saved.reserve(records.size());
        for (auto &record : records)
            saved.push_back(co_await saveOne(std::move(record)));
        co_return saved;
    }

    QCoro::Task<std::vector<T>> fetchAll(Q query) override
    {
        std::vector<T> records;
        for (const auto &[key, value] : getDB().find(databaseName(), query.toFinder()))
            records.push_back(_factory(value));
        co_return records;
    }

    // The first matching record in key order (any record without a query); `key` is not used here.
    QCoro::Task<T> fetchOne(std::optional<Q> query, QString /*key*/) override
    {
        const auto filter = query ? query->toFinder().filter : Filter::matchAll();
        const auto found = getDB().findFirst(databaseName(), filter);
        if (!found)
            throw NvException(QStringLiteral("Record not found"));
        co_return _factory(found->second);
    }

    QCoro::Task<int> count(Q query) override { co_return getDB().count(databaseName(), query.toFinder().filter); }

    QCoro::Task<> cleanDB()
    {
        getDB().clear(databaseName());
        co_return;
    }

    // What the store keeps of a record: its toJson(), or its toStoredJson() where the record
    // leaves something out of the stored form.
    static Json storedForm(const T &record)
    {
        if constexpr (requires { record.toStoredJson(); })
            return record.toStoredJson();
        else
            return record.toJson();
    }

    // The record key of a stored map: the text form of its key field.
    docstore::Key keyOf(const Json &map) const
    {
        const auto it = map.find(_keyField.toStdString());
        if (it == map.end() || it->is_null())
            return QStringLiteral("null");
        if (it->is_string())
            return QString::fromStdString(it->template get<std::string>());
        return QString::fromStdString(it->dump());
    }

private:
    QString _directory;
    QString _fileName;
    Factory _factory;
    QString _keyField;
    std::unique_ptr<docstore::Database> _database;
};
