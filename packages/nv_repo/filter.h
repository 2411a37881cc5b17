#pragma once

#include "nv_json/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A condition on a stored record, evaluated by the local store. Fields are named by their key, or
// by a dotted path into nested objects ("author.name").
class Filter {
public:
    // The field equals `value`.
    static Filter equals(QString field, Json value);
    // The field is a list holding `value` as one of its elements.
    static Filter inList(QString field, Json value);
    // The field is null or absent.
    static Filter isNull(QString field);
    static Filter all(std::vector<Filter> filters); // AND; no filters matches every record
    static Filter any(std::vector<Filter> filters); // OR; no filters matches nothing
    static Filter matchAll() { return all({}); }

    bool matches(const Json &record) const;

private:
    enum class Kind { equals, inList, isNull, all, any };
    Filter(Kind kind, QString field, Json value, std::vector<Filter> children);
    const Json *_field(const Json &record) const;

    Kind _kind;
    std::vector<std::string> _path;
    Json _value;
    std::vector<Filter> _children;
};

// What a local query selects: a filter, an optional offset and limit. Results come in ascending
// key order.
struct Finder {
    Filter filter = Filter::matchAll();
    std::optional<int> offset;
    std::optional<int> limit;
};
