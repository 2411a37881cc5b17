#include "http_error.h"

QString errorBodyMessage(const Json &body)
{
    // The first text among "message", "errors"."message" and "err"."message"; a null or a number
    // in an earlier place does not end the search.
    const auto messageOf = [](const Json &holder) -> std::optional<QString> {
        const auto it = holder.is_object() ? holder.find("message") : holder.end();
        if (it == holder.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    if (!body.is_object())
        return {};
    if (const auto own = messageOf(body))
        return *own;
    for (const char *container : {"errors", "err"}) {
        const auto it = body.find(container);
        if (it == body.end())
            continue;
        if (const auto inner = messageOf(*it))
            return *inner;
    }
    return {};
}
