#pragma once

#include "repo_data.h"
#include "repo_query.h"

#include <QCoro/QCoroTask>

#include <concepts>
#include <memory>
#include <vector>

template<typename T>
concept RepoRecord = std::derived_from<T, RepoData> && std::copy_constructible<T>;

// A repository of records of type T selected by queries of type Q: the event's HTTP API or a
// local store.
template<RepoRecord T, std::derived_from<RepoQuery> Q>
class Repo {
public:
    virtual ~Repo() = default;
    virtual QCoro::Task<std::vector<T>> fetchAll(Q query) = 0;
    // `key` names the URL parameter that identifies one record.
    virtual QCoro::Task<T> fetchOne(std::optional<Q> query, QString key) = 0;
    virtual QCoro::Task<std::vector<T>> saveAll(std::vector<T> records) = 0;
    virtual QCoro::Task<int> count(Q query) = 0;
};

// Forwards every call to one repository, unchanged: no caching, no fallback.
template<RepoRecord T, std::derived_from<RepoQuery> Q>
class RepoService : public Repo<T, Q> {
public:
    explicit RepoService(std::shared_ptr<Repo<T, Q>> repo) : _repo(std::move(repo)) {}

    QCoro::Task<std::vector<T>> fetchAll(Q query) override { return _repo->fetchAll(std::move(query)); }
    QCoro::Task<T> fetchOne(std::optional<Q> query, QString key) override { return _repo->fetchOne(std::move(query), std::move(key)); }
    QCoro::Task<std::vector<T>> saveAll(std::vector<T> records) override { return _repo->saveAll(std::move(records)); }
    QCoro::Task<int> count(Q query) override { return _repo->count(std::move(query)); }

private:
    std::shared_ptr<Repo<T, Q>> _repo;
};
