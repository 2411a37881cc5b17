#pragma once

#include "json_fields.h"
#include "nv_repo/repo_data.h"

// The desktop client's sign-in settings as the server publishes them; carried only.
struct StavoWindows : RepoData {
    std::optional<QString> clientId;
    std::optional<QString> clientSecret;
    std::optional<QString> redirectUri;

    void fromJson(const Json &json);
    Json toJson() const override;
};

// The event's sign-in settings as the server publishes them; carried only.
struct StavoOauth {
    std::optional<QString> provider;
    std::optional<QString> redirectUri;
    std::optional<QString> clientSecret;
    QStringList scopes; // required in the JSON
    std::optional<QString> clientId;
    std::optional<StavoWindows> windows;

    void fromJson(const Json &json);
    Json toJson() const;
};
