#pragma once

#include "filter.h"

#include <QString>

#include <functional>

// The base of stored and fetched records. Two records are equal when their compact JSON texts are
// equal; the hash is that of the text. So equality follows every key the record writes.
class RepoData {
public:
    virtual ~RepoData() = default;
    virtual Json toJson() const = 0;

    std::string jsonText() const { return toJson().dump(); }
    bool operator==(const RepoData &other) const { return this == &other || jsonText() == other.jsonText(); }
    size_t hash() const { return std::hash<std::string>()(jsonText()); }
};

// For unordered containers of records.
struct RepoDataHash {
    size_t operator()(const RepoData &data) const { return data.hash(); }
};
