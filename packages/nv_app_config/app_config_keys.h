#pragma once

#include <QString>

// Every key of the program's own settings, in one place. The rest of the program reads and writes
// them through the typed accessors of AppConfigService.
namespace AppConfigKeys {
inline const QString documentsPath = QStringLiteral("_applicationDocumentsDirectoryPath");
inline const QString deviceUUID = QStringLiteral("_deviceUUID");
inline const QString hostDirectory = QStringLiteral("hostDirectory");
inline const QString appConfigUrl = QStringLiteral("appConfigUrl");
inline const QString oAuthProviderUrl = QStringLiteral("oAuthProviderUrl");
inline const QString appBucketPrefix = QStringLiteral("appBucketPrefix");
inline const QString stavoUrl = QStringLiteral("stavoUrl");
inline const QString eventId = QStringLiteral("eventID");
inline const QString socketUrl = QStringLiteral("socketUrl");
// The kiosk socket server's address; by default the main socket address with "/com.norvake.kiosk".
inline const QString kioskSocketUrl = QStringLiteral("kioskSocketUrl");
inline const QString languageCode = QStringLiteral("languageCode");
inline const QString countryCode = QStringLiteral("countryCode");
inline const QString openHintsCache = QStringLiteral("openHintsCache");
// Where the debug page fetches the program's installer, and the SHA-256 fingerprint (hexadecimal)
// of the publisher's certificate its signature must chain to.
inline const QString installerUrl = QStringLiteral("installerUrl");
inline const QString installerPublisherSha256 = QStringLiteral("installerPublisherSha256");
// The venue this computer stands in, per event: an object from event identifier to venue
// identifier. Absent for the Speaker Ready Room and for operators who move between halls.
inline const QString hallVenues = QStringLiteral("hallVenues");
// Whether the session room shows the running session by itself when left alone.
inline const QString followProgramme = QStringLiteral("followProgramme");
inline const QString oauthScopes = QStringLiteral("OAUTH_SCOPES");
// The desktop values; every pair of it is also copied to the top level at start.
inline const QString windows = QStringLiteral("windows");
inline const QString oauthClientId = QStringLiteral("OAUTH_CLIENT_ID");
inline const QString oauthClientSecret = QStringLiteral("OAUTH_CLIENT_SECRET");
inline const QString oauthRedirectUri = QStringLiteral("OAUTH_REDIRECT_URI");
} // namespace AppConfigKeys
