/*
 * Converts a programme topic to and from JSON and formats its times, speakers and upload names for
 * display. fromJson reads into a working record through readAllOrNothing; "duration",
 * "questionDuration" and an object "speaker" are required, and a missing one throws. The plain
 * text fields go through one field table used for both reading and writing. constructS3FileName
 * builds the object name a new upload gets in the store from the session code, the sequence, the
 * current time and the file name.
 */
#include "topic.h"

#include "nv_date_time_helper/date_pattern.h"
#include "nv_date_time_helper/iso_date_time.h"
#include "record_fields.h"

#include <QFileInfo>

namespace {

const std::initializer_list<RecordField<Topic>> middleFields = {
    {"name", &Topic::name},           {"subspecialties", &Topic::subspecialties}, {"sessionCode", &Topic::sessionCode},
    {"theme", &Topic::theme},         {"venueId", &Topic::venueId},               {"venue", &Topic::venue},
    {"startTime", &Topic::startTime}, {"endTime", &Topic::endTime},               {"date", &Topic::date},
};

// Unlike jsonFields::integer alone, a missing value here is an error, and the message names its
// key.
qint64 requiredInteger(const Json &map, const char *key)
{
    const auto value = jsonFields::integer(map, key);
    if (!value)
        throw TypeError(QStringLiteral("\"%1\" is missing").arg(QString::fromLatin1(key)));
    return *value;
}

// The UTC text form: "2024-05-01 07:30:00.000Z".
QString utcText(const QDateTime &dateTime)
{
    return IsoDateTime::toText(dateTime.toUTC());
}

} // namespace

Topic Topic::read(const Json &json)
{
    Topic topic;
    topic.fromJson(json);
    return topic;
}

void Topic::fromJson(const Json &json)
{
    jsonFields::reportingAsText([&] {
        readAllOrNothing(*this, [&](Topic &next) {
            const auto &map = jsonFields::asObject(json, "topic");
            next.type = jsonFields::text(map, "type");
            next.id = jsonFields::text(map, "id");
            // Falls back to "_id" when "id" is absent.
            if (!next.id)
                next.id = jsonFields::text(map, "_id");
            next.sequence = jsonFields::integer(map, "sequence");
            next.duration = requiredInteger(map, "duration");
            next.questionDuration = requiredInteger(map, "questionDuration");
            readFields(next, map, middleFields);
            next.uploadedTime = jsonFields::lenientDateTime(map, "uploadedTime");
            next.note = jsonFields::text(map, "note");
            next.allowRecord = jsonFields::boolean(map, "allowRecord");
            next.consent = jsonFields::boolean(map, "consent");
            const auto *speaker = jsonFields::find(map, "speaker");
            // A missing, null or non-object speaker fails the read.
            if (!speaker || !speaker->is_object())
                throw TypeError(QStringLiteral("\"speaker\" must be an object"));
            next.speaker = Delegate();
            next.speaker.fromJson(*speaker);
            // The speaker is parsed a second time so that speakers holds its own record; after a
            // read the list has exactly this one entry, and a "speakers" key in the JSON is not
            // read.
            Delegate again;
            again.fromJson(*speaker);
            next.speakers = {again};
            // An absent or empty list leaves files untouched here; only a non-empty list replaces
            // it.
            if (const auto *files = jsonFields::list(map, "files"); files && !files->empty())
                next.files = SessionFile::readAll(*files);
        });
    });
}

Json Topic::toJson() const
{
    Json map = Json::object();
    map["type"] = jsonFields::write(type);
    map["id"] = jsonFields::write(id);
    map["sequence"] = jsonFields::write(sequence);
    map["duration"] = duration;
    map["questionDuration"] = questionDuration;
    writeFields(*this, map, middleFields);
    // Written in UTC whatever zone it was read in, in the text form shown above utcText.
    map["uploadedTime"] = uploadedTime ? Json(utcText(*uploadedTime).toStdString()) : Json();
    map["note"] = jsonFields::write(note);
    map["allowRecord"] = jsonFields::write(allowRecord);
    map["consent"] = jsonFields::write(consent);
    map["speakers"] = Delegate::writeList(speakers);
    map["speaker"] = speaker.toJson();
    map["files"] = SessionFile::writeList(files);
    return map;
}

QString Topic::getFormatUploadDate() const
{
    return uploadedTime ? formatDatePattern(*uploadedTime, QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
}

QString Topic::getFormatTime() const
{
    // An absent time leaves its side empty: a start of "9:00" with no end gives "9:00 - ".
    return startTime.value_or(QString()) + QStringLiteral(" - ") + endTime.value_or(QString());
}

QString Topic::getFormatDate() const
{
    if (!date)
        return {};
    // A date that does not parse gives empty text rather than an error.
    const auto parsed = IsoDateTime::tryParse(*date);
    return parsed ? formatDatePattern(*parsed, QStringLiteral("dd MMM")) : QString();
}

QString Topic::getFirstSpeaker() const
{
    // Taken from the speakers list, not from speaker; after fromJson both come from the same JSON
    // object.
    return speakers.isEmpty() ? QString() : speakers.first().displayName.value_or(QString());
}

QString Topic::getFirstSpeakerId() const
{
    return speakers.isEmpty() ? QString() : speakers.first().barcode.value_or(QString());
}

bool Topic::_isSchedule() const
{
    // A topic counts as scheduled only when it has both a non-empty date and a non-empty venue.
    return date && !date->isEmpty() && venue && !venue->isEmpty();
}

QString Topic::constructS3FileName(const QString &filePath, const QDateTime &now) const
{
    // Missing parts get fixed placeholders: no session code gives "SESSION_CODE", and no sequence
    // gives "00".
    const auto session = sessionCode && !sessionCode->isEmpty() ? *sessionCode : QStringLiteral("SESSION_CODE");
    // Padded to at least two digits: 3 gives "03", while 123 stays "123".
    const auto sequencePart = sequence ? QStringLiteral("%1").arg(*sequence, 2, 10, QLatin1Char('0')) : QStringLiteral("00");
    // Only the last path part is kept; then control characters and <>:"/\|?* become '_', so
    // "a:b.pdf" becomes "a_b.pdf".
    auto fileName = QFileInfo(filePath).fileName();
    for (auto &character : fileName) {
        if (character.category() == QChar::Other_Control || QStringLiteral("<>:\"/\\|?*").contains(character))
            character = QLatin1Char('_');
    }
    // With session "S1" and sequence 3, this gives "S1/03.", then the time as yyyyMMdd-hhmmss,
    // then ".", then the cleaned file name; the slash makes the session code a folder.
    return session + QLatin1Char('/') + sequencePart + QLatin1Char('.') + formatDatePattern(now, QStringLiteral("yyyyMMdd-hhmmss"))
        + QLatin1Char('.') + fileName;
}
