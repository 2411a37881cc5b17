// Benchmarks of the content records on a synthetic event of 2,000 sessions with 8 topics each and
// 2 files per topic, each against a baseline run in the same process:
//  1. reading the API's envelope into records against parsing the same text with the JSON library;
//  2. all the grouping one build of the session room needs against one plain pass copying every
//     topic pointer (a std::shared_ptr, as sessions hold them) into a vector.

#include "core/utilities/session_grouping.h"

#include "bench_timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int sessionCount = 2000;
constexpr int topicsPerSession = 8;
constexpr int filesPerTopic = 2;

Json delegate(int n)
{
    return Json{{"id", "d" + std::to_string(n)}, {"barcode", std::to_string(100000 + n)}, {"firstName", "Ana"}, {"lastName", "Example"},
                {"title", "Dr."}, {"displayName", "Dr. Ana Example"}, {"institution", {{"name", "University Hospital"}}}};
}

std::string envelope()
{
    Json data = Json::array();
    for (int s = 0; s < sessionCount; ++s) {
        Json topics = Json::array();
        for (int t = 0; t < topicsPerSession; ++t) {
            Json files = Json::array();
            for (int f = 0; f < filesPerTopic; ++f)
                files.push_back({{"active", f == 0}, {"_id", "f" + std::to_string(f)}, {"fullpath", "https://store.example/demo/S" + std::to_string(s) + "/talk.pdf"},
                                 {"created", "2026-05-01T08:00:00Z"}, {"name", "talk.pdf"}});
            topics.push_back({{"_id", "t" + std::to_string(s * 10 + t)}, {"speaker", delegate(t)}, {"active", t != 7}, {"sequence", topicsPerSession - t},
                              {"name", "Presentation title number " + std::to_string(t)}, {"startTime", "09:00"}, {"endTime", "09:15"},
                              {"duration", 12}, {"questionDuration", 3}, {"uploadedTime", "2026-05-01T08:00:00Z"}, {"note", "Please start on time"},
                              {"files", files}});
        }
        data.push_back({{"_id", "s" + std::to_string(s)}, {"code", "S" + std::to_string(s)}, {"startTime", "09:00"}, {"endTime", "10:30"},
                        {"date", "2026-05-0" + std::to_string(1 + s % 3)}, {"eventShortCode", "DEMO2026"}, {"chairmans", {delegate(99)}},
                        {"populateTopics", topics}, {"theme", "Structural heart"}, {"venueId", "v" + std::to_string(s % 6)},
                        {"venue", s % 6 == 5 ? Json() : Json("Hall " + std::string(1, char('A' + s % 6)))}});
    }
    return Json{{"data", data}, {"total", sessionCount}}.dump();
}

QList<Session> readSessions(const std::string &text)
{
    const auto body = Json::parse(text);
    QList<Session> sessions;
    sessions.reserve(static_cast<qsizetype>(body["data"].size()));
    for (const auto &element : body["data"])
        sessions << Session::read(element);
    return sessions;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const auto text = envelope();

    size_t sink = 0;
    const double parse = medianMs(7, [&] { sink += Json::parse(text)["data"].size(); });
    const double read = medianMs(7, [&] { sink += static_cast<size_t>(readSessions(text).size()); });
    out << "read " << sessionCount << " sessions (" << text.size() / 1024 << " KiB of JSON)\n"
        << "  parse with the JSON library: " << QString::number(parse, 'f', 1) << " ms\n"
        << "  read into records:           " << QString::number(read, 'f', 1) << " ms\n"
        << "  ratio: " << QString::number(read / parse, 'f', 2) << " (goal: at most 2.0)\n";

    auto sessions = readSessions(text);
    SessionGrouping::_sortSessionsInPlace(sessions);
    const double floor = medianMs(21, [&] {
        // The topic pointer of a session is a std::shared_ptr (merged sessions share their topics).
        std::vector<std::shared_ptr<PopulateTopic>> topics;
        for (const auto &session : sessions)
            for (const auto &topic : session.populateTopics)
                topics.push_back(topic);
        sink += topics.size();
    });
    const double grouping = medianMs(21, [&] {
        using namespace SessionGrouping;
        const auto byDate = mergeSessionByDate(sessions);
        const auto byVenue = mergeSessionByVenue(sessions);
        const auto allByDate = allToOneSessionByDate(sessions);
        const auto allByVenue = allToOneSessionByVenue(sessions);
        const auto dates = _reduceUniqueDates(sessions);
        const auto venues = _getUniqueVenuesByDate(sessions, dates.value(0));
        const auto filtered = _getFilteredSessions(sessions, dates.value(0), venues.value(0));
        sink += static_cast<size_t>(byDate.size() + byVenue.size() + dates.size() + venues.size() + filtered.size())
            + (allByDate ? 1 : 0) + (allByVenue ? 1 : 0);
    });
    if (qEnvironmentVariableIsSet("STAVO_BENCH_DETAIL")) {
        using namespace SessionGrouping;
        const auto dates = _reduceUniqueDates(sessions);
        const auto venues = _getUniqueVenuesByDate(sessions, dates.value(0));
        out << "  byDate " << medianMs(21, [&] { sink += mergeSessionByDate(sessions).size(); })
            << " byVenue " << medianMs(21, [&] { sink += mergeSessionByVenue(sessions).size(); })
            << " allByDate " << medianMs(21, [&] { sink += allToOneSessionByDate(sessions).has_value(); })
            << " dates " << medianMs(21, [&] { sink += _reduceUniqueDates(sessions).size(); })
            << " venues " << medianMs(21, [&] { sink += _getUniqueVenuesByDate(sessions, dates.value(0)).size(); })
            << " filtered " << medianMs(21, [&] { sink += _getFilteredSessions(sessions, dates.value(0), venues.value(0)).size(); }) << '\n';
    }
    out << "group " << sessionCount * topicsPerSession << " topics for one build of the session room\n"
        << "  copy every topic pointer: " << QString::number(floor, 'f', 3) << " ms\n"
        << "  all grouping:             " << QString::number(grouping, 'f', 3) << " ms (one 60 Hz frame: 16.7 ms)\n"
        << "  ratio: " << QString::number(grouping / floor, 'f', 1) << " (goal: at most 20)\n";
    return sink == 0;
}
