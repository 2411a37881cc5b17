/*
 * Stores configuration pairs as records in a local docstore database opened lazily in the given
 * directory; saveAsKeyValue overwrites the record found for a key or adds one under a generated
 * key, and getAsMap folds all records back into one JSON object.
 */
#include "app_config_docstore.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

// Generated record keys sort in the order they were made: milliseconds, then a random tail.
QString generatedKey()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tail;
    for (int i = 0; i < 8; ++i)
        tail += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(36)]);
    // The millisecond count is padded to 14 digits, so keys compare in time order as text; 8
    // random characters from 36 separate keys made in the same millisecond.
    return QStringLiteral("%1").arg(QDateTime::currentMSecsSinceEpoch(), 14, 10, QLatin1Char('0')) + tail;
}

} // namespace

AppConfigDocstore::AppConfigDocstore(QString directory)
    : _directory(std::move(directory))
{
}

QString AppConfigDocstore::_fixPath() const
{
    return _directory + QLatin1Char('/') + fileName;
}

QCoro::Task<docstore::Database *> AppConfigDocstore::getDB()
{
    if (!_database)
        _database = docstore::Database::open(_fixPath());
    co_return _database.get();
}

std::optional<docstore::Key> AppConfigDocstore::_findFirstRecordByKey(docstore::Database &db, const QString &key) const
{
    // Only the first record whose "key" matches is updated; other records with the same key stay
    // as they are.
    const auto found = db.findFirst(storeName, Filter::equals(QStringLiteral("key"), key.toStdString()));
    if (!found)
        return std::nullopt;
    return found->first;
}

void AppConfigDocstore::_save(docstore::Database &db, const Json &record)
{
    db.put(storeName, docstore::Key(generatedKey()), record);
}

void AppConfigDocstore::_update(docstore::Database &db, const docstore::Key &recordKey, const Json &record)
{
    db.put(storeName, recordKey, record);
}

QCoro::Task<> AppConfigDocstore::saveAsKeyValue(QString key, Json value)
{
    auto *db = co_await getDB();
    const Json record{{"key", key.toStdString()}, {"value", std::move(value)}};
    if (const auto existing = _findFirstRecordByKey(*db, key))
        _update(*db, *existing, record);
    else
        _save(*db, record);
}

QCoro::Task<Json> AppConfigDocstore::getAsMap()
{
    auto *db = co_await getDB();
    Json map = Json::object();
    for (const auto &[recordKey, record] : db->find(storeName)) {
        const auto key = record.find("key");
        // Records without a text "key" are skipped; a record without "value" contributes null.
        if (key == record.end() || !key->is_string())
            continue;
        map[key->get<std::string>()] = record.value("value", Json());
    }
    co_return map;
}
