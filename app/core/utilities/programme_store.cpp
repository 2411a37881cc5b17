#include "programme_store.h"

#include "core/models/json_fields.h"
#include "nv_docstore_client/database.h"
#include "nv_exception/nv_exception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProgrammeStore, "ProgrammeStore")

namespace {
const QString storeName = QStringLiteral("programme");

// A session's JSON in the form Session::read takes back: the record writes a few keys under other
// names than it reads them.
Json readableForm(const Session &session)
{
    auto json = session.toJson();
    json["sypnosis"] = json.value("synposis", Json());
    for (auto &topic : json["populateTopics"]) {
        topic["endTime"] = topic.value("ednTime", Json());
        topic["lastSynTime"] = topic.value("lastSyncTime", Json());
    }
    return json;
}
} // namespace

ProgrammeStore::ProgrammeStore(QString directory)
    : _directory(std::move(directory))
{
}

ProgrammeStore::~ProgrammeStore() = default;

docstore::Database &ProgrammeStore::_database()
{
    if (!_db)
        _db = docstore::Database::open(_directory + QLatin1Char('/') + storeName + QStringLiteral(".db"));
    return *_db;
}

void ProgrammeStore::save(const QString &eventShortCode, const QList<Session> &sessions, const QDateTime &fetchedAt)
{
    Json list = Json::array();
    for (const auto &session : sessions)
        list.push_back(readableForm(session));
    const Json record{{"id", eventShortCode.toStdString()}, {"fetchedAt", fetchedAt.toMSecsSinceEpoch()}, {"sessions", std::move(list)}};
    _database().put(storeName, docstore::Key(eventShortCode), record);
}

std::optional<ProgrammeStore::Programme> ProgrammeStore::load(const QString &eventShortCode)
{
    try {
        const auto record = _database().get(storeName, docstore::Key(eventShortCode));
        if (!record || !record->is_object())
            return std::nullopt;
        Programme programme;
        programme.fetchedAt = QDateTime::fromMSecsSinceEpoch(record->at("fetchedAt").get<qint64>());
        for (const auto &session : record->at("sessions"))
            programme.sessions << Session::read(session);
        return programme;
    } catch (...) {
        qCWarning(lcProgrammeStore).noquote() << "stored programme not read:" << exceptionText(std::current_exception());
        return std::nullopt;
    }
}
