#pragma once

#include "nv_exception/nv_exception.h"
#include "nv_json/json.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

// A JSON value of another type than a record expects.
class TypeError : public NvException {
public:
    using NvException::NvException;
    QString kind() const override { return QStringLiteral("TypeError"); }
};

// Typed reading and writing of record fields. An absent key and JSON null read alike, as empty;
// a value of another type throws TypeError naming the key.
namespace jsonFields {

// The value under `key`, or nullptr when it is absent or null. `map` must be an object.
const Json *find(const Json &map, const char *key);

std::optional<QString> text(const Json &map, const char *key);
// Any present value as text: a text as it is, anything else in its JSON form (a number as its digits).
std::optional<QString> anyAsText(const Json &map, const char *key);
std::optional<bool> boolean(const Json &map, const char *key);
std::optional<qint64> integer(const Json &map, const char *key);
// Integer milliseconds since the epoch, read as a local date-time.
std::optional<QDateTime> msDateTime(const Json &map, const char *key);
// An ISO 8601 date-time text read leniently: an empty or unparsable text gives nothing. The
// integer milliseconds that records write back are read as well.
std::optional<QDateTime> lenientDateTime(const Json &map, const char *key);
std::optional<QStringList> textList(const Json &map, const char *key);
// The object under `key`, or nullptr when absent or null.
const Json *object(const Json &map, const char *key);
// The list under `key`, or nullptr when absent or null.
const Json *list(const Json &map, const char *key);
// `value` itself, which must be an object.
const Json &asObject(const Json &value, const char *what);

Json write(const std::optional<QString> &value);
Json write(const std::optional<bool> &value);
Json write(const std::optional<qint64> &value);
Json writeMs(const std::optional<QDateTime> &value);
Json write(const QStringList &values);

// Runs `read`; any failure becomes an NvException whose message is the failure's text form, for
// the records that report their failures as text.
template<typename F>
void reportingAsText(F &&read)
{
    try {
        read();
    } catch (...) {
        throw NvException(exceptionText(std::current_exception()));
    }
}

} // namespace jsonFields
