/*
 * Holds the event's server addresses, each an optional text named after its JSON key; an address
 * the server leaves out stays unset.
 */
#pragma once

#include "json_fields.h"

// The event's server addresses.
struct StavoEndpoint {
    std::optional<QString> authorizationUrl;
    std::optional<QString> eventRegistrationUrl;
    std::optional<QString> exportUrl;
    std::optional<QString> fileUrl;
    std::optional<QString> logoutUrl;
    std::optional<QString> profileUrl;
    std::optional<QString> sessionUrl;
    std::optional<QString> socketUrl;
    std::optional<QString> tokenUrl;
    std::optional<QString> topicUrl;
    std::optional<QString> getS3UploadUrl;
    // Its presence alone makes Stavo::hasHint true.
    std::optional<QString> hintsUrl;
    std::optional<QString> macosUpdateUrl;
    std::optional<QString> windowsUpdateUrl;
    std::optional<QString> timerSocketUrl;

    void fromJson(const Json &json);
    Json toJson() const;
};
