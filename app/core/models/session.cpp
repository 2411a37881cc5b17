/*
 * Converts a session to and from JSON and derives topic counts, the save folder and merged views
 * from it. fromJson reads topics as shared PopulateTopic objects and sorts them by sequence. The
 * counting helpers look only at active topics. The merge functions concatenate topic lists and
 * keep the date and venue of the first session.
 */
#include "session.h"

#include "core/utilities/download_path_rules.h"
#include "core/utilities/path_helper.h"
#include "record_fields.h"

namespace {

// Topics without a sequence first, then by ascending sequence.
void sortBySequence(QList<std::shared_ptr<PopulateTopic>> &topics)
{
    // The sort is stable, so topics with equal sequences or with no sequence keep their JSON
    // order; e.g. sequences 3, none, 1 come out as none, 1, 3. a precedes b when a lacks a
    // sequence and b has one.
    std::stable_sort(topics.begin(), topics.end(), [](const auto &a, const auto &b) {
        if (!a->sequence || !b->sequence)
            return !a->sequence && b->sequence;
        return *a->sequence < *b->sequence;
    });
}

} // namespace

Session Session::read(const Json &json)
{
    Session session;
    session.fromJson(json);
    return session;
}

void Session::fromJson(const Json &json)
{
    jsonFields::reportingAsText([&] {
        // Failures are rethrown as text, and readAllOrNothing keeps the session unchanged when one
        // occurs.
        readAllOrNothing(*this, [&](Session &next) {
            const auto &map = jsonFields::asObject(json, "session");
            next.id = jsonFields::text(map, "id");
            if (!next.id)
                next.id = jsonFields::text(map, "_id");
            next.code = jsonFields::text(map, "code");
            next.period = {jsonFields::text(map, "startTime"), jsonFields::text(map, "endTime")};
            next.date = SessionDate(jsonFields::text(map, "date"));
            next.eventShortCode = jsonFields::text(map, "eventShortCode");
            // Chairs, panelists, topics and remarks are replaced only when their key is present,
            // so an absent key keeps the old list. The other fields are overwritten, with empty
            // when absent.
            if (auto chairs = Delegate::readList(map, "chairmans"))
                next.chairmans = *chairs;
            if (auto panelists = Delegate::readList(map, "panelists"))
                next.panelists = *panelists;
            next.category = jsonFields::text(map, "category");
            if (const auto *topics = jsonFields::list(map, "populateTopics")) {
                // Cleared first because next starts as a copy of the current session.
                next.populateTopics.clear();
                for (const auto &element : *topics) {
                    auto topic = std::make_shared<PopulateTopic>();
                    topic->fromJson(element);
                    next.populateTopics << topic;
                }
                sortBySequence(next.populateTopics);
            }
            next.remark = jsonFields::text(map, "remark");
            if (auto remarks = jsonFields::textList(map, "remarks"))
                next.remarks = *remarks;
            next.subspecialty = jsonFields::text(map, "subspecialty");
            next.type = jsonFields::text(map, "type");
            next.theme = jsonFields::text(map, "theme");
            next.synopsis = jsonFields::text(map, "sypnosis");
            next.venue = {jsonFields::text(map, "venueId"), jsonFields::text(map, "venue")};
            next.url = jsonFields::text(map, "url");
        });
    });
}

Json Session::toJson() const
{
    Json topics = Json::array();
    // Topics are written in their current list order.
    for (const auto &topic : populateTopics)
        topics.push_back(topic->toJson());
    Json map = Json::object();
    // The id is written only under "id", the key fromJson tries first.
    map["id"] = jsonFields::write(id);
    map["code"] = jsonFields::write(code);
    map["startTime"] = jsonFields::write(period.startTime);
    map["endTime"] = jsonFields::write(period.endTime);
    map["date"] = jsonFields::write(date.date);
    map["eventShortCode"] = jsonFields::write(eventShortCode);
    map["chairmans"] = Delegate::writeList(chairmans);
    map["panelists"] = Delegate::writeList(panelists);
    map["category"] = jsonFields::write(category);
    map["populateTopics"] = topics;
    map["remark"] = jsonFields::write(remark);
    map["remarks"] = jsonFields::write(remarks);
    map["subspecialty"] = jsonFields::write(subspecialty);
    map["type"] = jsonFields::write(type);
    map["theme"] = jsonFields::write(theme);
    map["synposis"] = jsonFields::write(synopsis);
    map["venueId"] = jsonFields::write(venue.venueId);
    map["venue"] = jsonFields::write(venue.venue);
    map["url"] = jsonFields::write(url);
    return map;
}

QList<std::shared_ptr<PopulateTopic>> Session::activePopulateTopics() const
{
    QList<std::shared_ptr<PopulateTopic>> active;
    for (const auto &topic : populateTopics) {
        if (topic->isActive())
            active << topic;
    }
    return active;
}

int Session::totalTopics() const
{
    return static_cast<int>(std::count_if(populateTopics.begin(), populateTopics.end(), [](const auto &t) { return t->isActive(); }));
}

int Session::totalUploadedTopics() const
{
    return static_cast<int>(std::count_if(populateTopics.begin(), populateTopics.end(),
                                          [](const auto &t) { return t->isActive() && t->hasActiveFiles(); }));
}

bool Session::hasFile() const
{
    // Unlike the counters, this looks at every topic and every file, active or not.
    return std::any_of(populateTopics.begin(), populateTopics.end(), [](const auto &t) { return !t->files.isEmpty(); });
}

QString Session::getFileSavePath() const
{
    if (!code || code->isEmpty())
        return PathHelper::docPath();
    // The code comes from the server: it names a folder only once it passed the checks.
    DownloadPathRules::checkedSegments(*code);
    return PathHelper::filePath(*code);
}

Session Session::mergeWith(const Session &other) const &
{
    // Copies this session and delegates to the rvalue overload, leaving the original intact.
    return Session(*this).mergeWith(other);
}

Session Session::mergeWith(const Session &other) &&
{
    // The result keeps only this session's date and venue plus both topic lists, this one's first;
    // every other field stays default. Topic pointers are shared with other, not duplicated.
    Session merged;
    merged.date = std::move(date);
    merged.venue = std::move(venue);
    merged.populateTopics = std::move(populateTopics);
    merged.populateTopics += other.populateTopics;
    return merged;
}

Session Session::mergeAll(const QList<const Session *> &sessions)
{
    Session merged;
    // An empty list gives a default session with no topics.
    if (sessions.isEmpty())
        return merged;
    merged.date = sessions.first()->date;
    merged.venue = sessions.first()->venue;
    // Counting first lets one reserve cover all topics. The merged list is not re-sorted, so
    // topics stay grouped by session in the given order.
    qsizetype total = 0;
    for (const auto *session : sessions)
        total += session->populateTopics.size();
    merged.populateTopics.reserve(total);
    for (const auto *session : sessions)
        merged.populateTopics += session->populateTopics;
    return merged;
}
