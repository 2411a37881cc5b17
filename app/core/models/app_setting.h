/*
 * Flags, texts and timing values read from the event's settings JSON, each field with its default.
 */
#pragma once

#include "json_fields.h"

// The event's behaviour settings.
struct AppSetting {
    static constexpr qint64 defaultBlinkSecond = 5;

    bool dashboard = true;
    bool checkPaid = false;
    std::optional<QString> messageNotPaid;
    std::optional<QString> messageWelcome;
    std::optional<QString> recordQuestion;
    std::optional<QString> uploadQuestion;
    std::optional<QString> speakerReadyRoomName;
    // Starts as 5 and is kept optional so that it can be written out through the field table.
    std::optional<qint64> blinkSecond = defaultBlinkSecond;
    std::optional<QString> namespace_; // "namespace"
    std::optional<QString> timerNamespace;

    void fromJson(const Json &json);
    Json toJson() const;
};
