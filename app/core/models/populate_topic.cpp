/*
 * Converts a session's topic to and from JSON. The id, speaker, files and recording flags are
 * handled by hand, and the plain fields go through the populateTopicFields table with readFields
 * and writeFields. The file helpers all filter on SessionFile::isActive, so the counts, lists and
 * download tags agree.
 */
#include "populate_topic.h"

#include "record_fields.h"

namespace {
// The fields between the speaker and the files, in their JSON order.
const std::initializer_list<RecordField<PopulateTopic>> populateTopicFields = {
    {"active", &PopulateTopic::active},
    {"newVersion", &PopulateTopic::newVersion},
    {"sessionId", &PopulateTopic::sessionId},
    {"topicId", &PopulateTopic::topicId},
    {"date", &PopulateTopic::date},
    {"eventShortCode", &PopulateTopic::eventShortCode},
    {"sessionCode", &PopulateTopic::sessionCode},
    {"type", &PopulateTopic::type},
    {"theme", &PopulateTopic::theme},
    {"venueId", &PopulateTopic::venueId},
    {"venue", &PopulateTopic::venue},
    {"name", &PopulateTopic::name},
    {"startTime", &PopulateTopic::startTime},
    {"endTime", &PopulateTopic::endTime, "ednTime"},
    {"sequence", &PopulateTopic::sequence},
    {"duration", &PopulateTopic::duration},
    {"questionDuration", &PopulateTopic::questionDuration},
    {"uploadedTime", &PopulateTopic::uploadedTime, nullptr, ReadAs::lenientDateTime},
    {"lastSynTime", &PopulateTopic::lastSyncTime, "lastSyncTime", ReadAs::lenientDateTime},
    {"note", &PopulateTopic::note},
};
} // namespace

void PopulateTopic::fromJson(const Json &json)
{
    // Any failure inside becomes an NvException carrying its text, and readAllOrNothing leaves the
    // topic unchanged when one is thrown.
    jsonFields::reportingAsText([&] {
        readAllOrNothing(*this, [&](PopulateTopic &next) {
            const auto &map = jsonFields::asObject(json, "topic");
            next.id = jsonFields::text(map, "id");
            if (!next.id)
                next.id = jsonFields::text(map, "_id");
            // The speaker and files are replaced only when present. Because next starts as a copy
            // of this topic, an absent key keeps their previous values, whereas table fields and
            // the two flags are overwritten with empty.
            if (const auto *speaker = jsonFields::object(map, "speaker")) {
                Delegate delegate;
                delegate.fromJson(*speaker);
                next.speaker = delegate;
            }
            readFields(next, map, populateTopicFields);
            if (const auto *files = jsonFields::list(map, "files"))
                next.files = SessionFile::deserialiseFiles(*files);
            next.allowRecord = jsonFields::boolean(map, "allowRecord");
            next.consent = jsonFields::boolean(map, "consent");
        });
    });
}

Json PopulateTopic::toJson() const
{
    Json map = Json::object();
    map["id"] = jsonFields::write(id);
    // The id is written under both keys, so either lookup in fromJson finds it.
    map["_id"] = jsonFields::write(id);
    map["speaker"] = speaker ? speaker->toJson() : Json();
    writeFields(*this, map, populateTopicFields);
    map["files"] = SessionFile::writeList(files);
    map["allowRecord"] = jsonFields::write(allowRecord);
    map["consent"] = jsonFields::write(consent);
    return map;
}

QList<SessionFile> PopulateTopic::activeFiles() const
{
    QList<SessionFile> active;
    for (const auto &file : files) {
        if (file.isActive())
            active << file;
    }
    return active;
}

bool PopulateTopic::hasActiveFiles() const
{
    return std::any_of(files.begin(), files.end(), [](const SessionFile &file) { return file.isActive(); });
}

int PopulateTopic::fileCount() const
{
    return static_cast<int>(std::count_if(files.begin(), files.end(), [](const SessionFile &file) { return file.isActive(); }));
}

QStringList PopulateTopic::createDownloadId() const
{
    QStringList tags;
    for (const auto &file : activeFiles())
        tags << file.fullpath.value_or(file._id.value_or(QString()));
    return tags;
}
