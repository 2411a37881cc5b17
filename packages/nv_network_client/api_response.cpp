/*
 * Checks the types in an API envelope and reads its total, its error and its record elements. The
 * first field of the wrong type throws an NvException with a "TypeError" text. A missing field and
 * a null field are treated alike and leave the defaults. "isNew", "message" and "version" are only
 * checked, never kept.
 */
#include "api_response.h"

namespace {

[[noreturn]] void typeError(const char *key, const Json &value, const char *expected)
{
    throw NvException(QStringLiteral("TypeError: \"%1\" is %2, expected %3")
                          .arg(QString::fromLatin1(key), QString::fromLatin1(value.type_name()), QString::fromLatin1(expected)));
}

const Json *present(const Json &map, const char *key)
{
    const auto it = map.find(key);
    // A null value counts as absent, so {"total": null} leaves total at 0.
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

} // namespace

void ApiError::fromJson(const Json &json)
{
    // hasError keeps its default true when the key is missing or null, so {"message":"x"} reads as
    // an error.
    if (const auto *value = present(json, "hasError")) {
        if (!value->is_boolean())
            typeError("hasError", *value, "bool");
        hasError = value->get<bool>();
    }
    if (const auto *value = present(json, "message")) {
        if (!value->is_string())
            typeError("message", *value, "text");
        message = QString::fromStdString(value->get<std::string>());
    }
}

Json ApiError::toJson() const
{
    return Json{{"hasError", hasError}, {"message", message.toStdString()}};
}

namespace envelope {

Parts read(const Json &body)
{
    if (!body.is_object())
        throw NvException(QStringLiteral("TypeError: the answer is %1, expected an object").arg(QString::fromLatin1(body.type_name())));
    Parts parts;
    if (const auto *isNew = present(body, "isNew"); isNew && !isNew->is_boolean())
        typeError("isNew", *isNew, "bool");
    if (const auto *message = present(body, "message"); message && !message->is_string())
        typeError("message", *message, "text");
    if (const auto *total = present(body, "total")) {
        if (!total->is_number_integer())
            typeError("total", *total, "int");
        parts.total = total->get<int>();
    }
    if (const auto *version = present(body, "version"); version && !version->is_string())
        typeError("version", *version, "text");
    if (const auto *err = present(body, "err")) {
        if (!err->is_object())
            typeError("err", *err, "object");
        ApiError error;
        error.fromJson(*err);
        // An empty "err" object still yields an error, with hasError true.
        parts.err = error;
    }
    if (const auto *data = present(body, "data")) {
        if (!data->is_array())
            typeError("data", *data, "list");
        for (const auto &element : *data) {
            // Null elements are dropped, so [null, {…}] gives one record. The stored pointers
            // point into `body` and are valid only while it lives.
            if (element.is_null())
                continue;
            if (!element.is_object())
                typeError("data", element, "a list of objects");
            parts.records << &element;
        }
    }
    return parts;
}

} // namespace envelope
