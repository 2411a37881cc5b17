#include "http_error.h"

QString errorBodyMessage(const Json &body)
{
    if (!body.is_object())
        return {};
    const auto text = [](const Json &value) { return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(); };
    if (body.contains("message"))
        return text(body["message"]);
    for (const char *container : {"errors", "err"}) {
        const auto it = body.find(container);
        if (it != body.end() && it->is_object() && it->contains("message"))
            return text((*it)["message"]);
    }
    return {};
}
