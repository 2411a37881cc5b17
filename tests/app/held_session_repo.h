#pragma once

// Sessions from the event API as a test wants them, and its fetches of one session held until the
// test releases them: the order of a reload's answer and a topic update is the test's to choose.

#include "core/models/queries.h"
#include "core/models/session.h"
#include "nv_async/completion.h"
#include "nv_exception/nv_exception.h"
#include "nv_repo/repo.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class HeldSessionRepo : public Repo<Session, SessionQuery> {
public:
    QList<Session> all;
    std::optional<Session> one;
    std::shared_ptr<Completion<bool>> release = std::make_shared<Completion<bool>>();
    // Answers of their own, one per fetch in the order of the fetches, each held until released;
    // the fetches after them answer `one`.
    QList<std::pair<Session, std::shared_ptr<Completion<bool>>>> answers;
    int fetchOneCalls = 0;
    // The programme's fetches answer `all` as it is when asked, in copies of their own (as a
    // server's answer); each held until `holdAll` (when set) is released, or failing with `allFails`.
    std::shared_ptr<Completion<bool>> holdAll;
    std::optional<QString> allFails;
    int fetchAllCalls = 0;

    QCoro::Task<std::vector<Session>> fetchAll(SessionQuery) override
    {
        ++fetchAllCalls;
        std::vector<Session> answer;
        for (const auto &session : all)
            answer.push_back(Session::read(session.toJson()));
        if (const auto held = holdAll)
            co_await *held;
        if (allFails)
            throw NvException(*allFails);
        co_return answer;
    }
    QCoro::Task<Session> fetchOne(std::optional<SessionQuery>, QString) override
    {
        const auto call = fetchOneCalls++;
        if (call < answers.size()) {
            const auto answer = answers[call].first;
            const auto held = answers[call].second;
            co_await *held;
            co_return answer;
        }
        const auto waitFor = release;
        co_await *waitFor;
        co_return *one;
    }
    QCoro::Task<std::vector<Session>> saveAll(std::vector<Session> records) override { co_return records; }
    QCoro::Task<int> count(SessionQuery) override { co_return 0; }
};

// A deep copy: the answer of a server holds topics of its own.
inline Session copyOf(const Session &session)
{
    return Session::read(session.toJson());
}

// The session as a reload answers it, with every topic's note `note`.
inline Session answerWithNotes(const Session &session, const QString &note)
{
    auto answer = copyOf(session);
    for (const auto &topic : answer.populateTopics)
        topic->note = note;
    return answer;
}
