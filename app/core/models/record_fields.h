#pragma once

#include "json_fields.h"

#include <QList>

#include <initializer_list>
#include <variant>

// A record's plain fields as a table, in their JSON order, so that reading and writing them is one
// loop each: `{"id", &Event::id}, {"active", &Event::active}, ...`. Nested records and fields whose
// keys differ between reading and writing are handled by the record itself.
// How a field's value is read; written values always have the field's own type.
enum class ReadAs {
    exact,          // the field's own JSON type, else a type error
    anyAsText,      // a text field taking any value as its text form (a number as its digits)
    lenientDateTime // an ISO 8601 text read leniently (or the milliseconds records write)
};

template<typename R>
struct RecordField {
    using Member = std::variant<std::optional<QString> R::*, std::optional<bool> R::*, std::optional<qint64> R::*,
                                std::optional<QDateTime> R::*, QStringList R::*>;
    const char *key;
    Member member;
    const char *writeKey = nullptr; // when the key written differs from the key read
    ReadAs readAs = ReadAs::exact;

    const char *keyWritten() const { return writeKey ? writeKey : key; }
};

template<typename R>
void readField(R &record, const Json &map, const RecordField<R> &field)
{
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, std::optional<QString>>)
                record.*member = field.readAs == ReadAs::anyAsText ? jsonFields::anyAsText(map, field.key) : jsonFields::text(map, field.key);
            else if constexpr (std::is_same_v<T, std::optional<bool>>)
                record.*member = jsonFields::boolean(map, field.key);
            else if constexpr (std::is_same_v<T, std::optional<qint64>>)
                record.*member = jsonFields::integer(map, field.key);
            else if constexpr (std::is_same_v<T, std::optional<QDateTime>>)
                record.*member = field.readAs == ReadAs::lenientDateTime ? jsonFields::lenientDateTime(map, field.key)
                                                                          : jsonFields::msDateTime(map, field.key);
            else
                record.*member = jsonFields::textList(map, field.key).value_or(QStringList());
        },
        field.member);
}

template<typename R>
void writeField(const R &record, Json &map, const RecordField<R> &field)
{
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, std::optional<QDateTime>>)
                map[field.keyWritten()] = jsonFields::writeMs(record.*member);
            else
                map[field.keyWritten()] = jsonFields::write(record.*member);
        },
        field.member);
}

template<typename R>
void readFields(R &record, const Json &map, std::initializer_list<RecordField<R>> fields)
{
    for (const auto &field : fields)
        readField(record, map, field);
}

template<typename R>
void writeFields(const R &record, Json &map, std::initializer_list<RecordField<R>> fields)
{
    for (const auto &field : fields)
        writeField(record, map, field);
}

// Reads into a copy and keeps it only when the whole reading succeeded: a failure leaves the
// record as it was.
template<typename R, typename F>
void readAllOrNothing(R &record, F &&read)
{
    R next = record;
    read(next);
    record = std::move(next);
}

// A list of records under `key`: empty (nothing) when the key is absent or null.
template<typename R>
std::optional<QList<R>> readRecordList(const Json &map, const char *key)
{
    const auto *list = jsonFields::list(map, key);
    if (!list)
        return std::nullopt;
    QList<R> records;
    records.reserve(static_cast<qsizetype>(list->size()));
    for (const auto &element : *list) {
        R record;
        record.fromJson(element);
        records << record;
    }
    return records;
}

template<typename R>
Json writeRecordList(const QList<R> &records)
{
    Json json = Json::array();
    for (const auto &record : records)
        json.push_back(record.toJson());
    return json;
}
