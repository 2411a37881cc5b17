<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="label__ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="label__cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="label__settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="label__language">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="label__unknown">
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message id="label__yes">
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message id="label__no">
        <source>No</source>
        <translation>No</translation>
    </message>
    <message id="settingsPage__version">
        <source>Version: %1 %2</source>
        <translation>Version: %1 %2</translation>
    </message>
    <message id="settingsPage__languageName">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="settingsLanguage__pleaseSelect">
        <source>Please select a language</source>
        <translation>Please select a language</translation>
    </message>
    <message id="topBar__title">
        <source>Stavo v.%1 %2</source>
        <translation>Stavo v.%1 %2</translation>
    </message>
    <message id="topMenu__sessionRoom">
        <source>Session Room</source>
        <translation>Session Room</translation>
    </message>
    <message id="topMenu__uploadPresentation">
        <source>Upload Presentation</source>
        <translation>Upload Presentation</translation>
    </message>
    <message id="topMenu__refresh">
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message id="featurePage__welcome">
        <source>Welcome</source>
        <translation>Welcome</translation>
    </message>
    <message id="login_page__login">
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message id="login_page__switchCongress">
        <source>Switch Congress</source>
        <translation>Switch Congress</translation>
    </message>
    <message id="login_page__invalid_url">
        <source>Invalid URL</source>
        <translation>Invalid URL</translation>
    </message>
    <message id="sessionPage__noSession">
        <source>No session</source>
        <translation>No session</translation>
    </message>
    <message id="sessionPage__uploadedTopics">
        <source>Uploaded topics</source>
        <translation>Uploaded topics</translation>
    </message>
    <message id="sessionPage__chairs">
        <source>Chair(s)</source>
        <translation>Chair(s)</translation>
    </message>
    <message id="sessionPage__unknownSubspecialty">
        <source>Unknown subspecialty</source>
        <translation>Unknown subspecialty</translation>
    </message>
    <message id="sessionPage__unknownTheme">
        <source>Unknown Theme</source>
        <translation>Unknown Theme</translation>
    </message>
    <message id="sessionPage__none">
        <source>None</source>
        <translation>None</translation>
    </message>
    <message id="sessionPage__selectTopic">
        <source>Please select a topic</source>
        <translation>Please select a topic</translation>
    </message>
    <message id="sessionPage__presentationFiles">
        <source>Presentation File(s)</source>
        <translation>Presentation File(s)</translation>
    </message>
    <message id="sessionPage__unknownFileName">
        <source>Unknown File Name</source>
        <translation>Unknown File Name</translation>
    </message>
    <message id="sessionPage__date">
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message id="sessionPage__play">
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message id="sessionPage__downloaded">
        <source>Downloaded</source>
        <translation>Downloaded</translation>
    </message>
    <message id="sessionPage__failed">
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message id="sessionPage__allFilesDownloaded">
        <source>All file(s) downloaded</source>
        <translation>All file(s) downloaded</translation>
    </message>
    <message id="sessionPage__downloadingCounter">
        <source>Downloading %1 file(s)</source>
        <translation>Downloading %1 file(s)</translation>
    </message>
    <message id="sessionPage__nonDownloadingCounter">
        <source>%1 file(s) not downloaded</source>
        <translation>%1 file(s) not downloaded</translation>
    </message>
    <message id="sessionPage__downloadingProgress">
        <source>Downloading %1% of %2MB</source>
        <translation>Downloading %1% of %2MB</translation>
    </message>
    <message id="sessionPage__timeout">
        <source>%1 seconds until timeout</source>
        <translation>%1 seconds until timeout</translation>
    </message>
    <message id="socketStatusHeader__connected">
        <source>EventID: %1, Server: %2, Engine: %3, Folder: %4, UUID: %5</source>
        <translation>EventID: %1, Server: %2, Engine: %3, Folder: %4, UUID: %5</translation>
    </message>
    <message id="socketStatusHeader__notConnected">
        <source>Failed to connect server %1, please check your network and server.</source>
        <translation>Failed to connect server %1, please check your network and server.</translation>
    </message>
    <message id="speakerPage__confirmRemoval">
        <source>Do you want to remove this file?</source>
        <translation>Do you want to remove this file?</translation>
    </message>
    <message id="speakerPage__delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="speakerPage__search">
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message id="speakerPage__labelSessionCode">
        <source>Session Code: %1</source>
        <translation>Session Code: %1</translation>
    </message>
    <message id="speakerPage__labelSequence">
        <source>Seq: %1</source>
        <translation>Seq: %1</translation>
    </message>
    <message id="speakerPage__labelDuration">
        <source>%1 minutes</source>
        <translation>%1 minutes</translation>
    </message>
    <message id="speakerPage__labelQAndADuration">
        <source>Q&amp;A: %1 minutes</source>
        <translation>Q&amp;A: %1 minutes</translation>
    </message>
    <message id="sessionPage__timerNotConnected">
        <source>The timer is not connected: the command was not sent</source>
        <translation>The timer is not connected: the command was not sent</translation>
    </message>
    <message id="sessionPage__timerRoomNotJoined">
        <source>The timer did not join the room %1: the command was not sent</source>
        <translation>The timer did not join the room %1: the command was not sent</translation>
    </message>
    <message id="sessionPage__timerNoRoom">
        <source>No venue is chosen for the timer: the command was not sent</source>
        <translation>No venue is chosen for the timer: the command was not sent</translation>
    </message>
    <message id="sessionPage__offlineProgramme">
        <source>Offline: programme of %1</source>
        <translation>Offline: programme of %1</translation>
    </message>
    <message id="sessionPage__downloadAll">
        <source>Download all</source>
        <translation>Download all</translation>
    </message>
    <message id="sessionPage__filesReady">
        <source>%1 of %2 files ready</source>
        <translation>%1 of %2 files ready</translation>
    </message>
    <message id="hallStatus__ready">
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message id="hallStatus__working">
        <source>Working</source>
        <translation>Working</translation>
    </message>
    <message id="hallStatus__needsAttention">
        <source>Needs attention</source>
        <translation>Needs attention</translation>
    </message>
    <message id="hallStatus__links">
        <source>Main link %1, timer link %2</source>
        <translation>Main link %1, timer link %2</translation>
    </message>
    <message id="hallStatus__connected">
        <source>connected</source>
        <translation>connected</translation>
    </message>
    <message id="hallStatus__notConnected">
        <source>not connected</source>
        <translation>not connected</translation>
    </message>
    <message id="hallStatus__programmeLoaded">
        <source>Programme loaded at %1</source>
        <translation>Programme loaded at %1</translation>
    </message>
    <message id="hallStatus__programmeNotLoaded">
        <source>Programme not loaded yet</source>
        <translation>Programme not loaded yet</translation>
    </message>
    <message id="hallStatus__firstMissing">
        <source>%1, first missing: %2</source>
        <translation>%1, first missing: %2</translation>
    </message>
    <message id="hallStatus__freeDisk">
        <source>Free disk %1</source>
        <translation>Free disk %1</translation>
    </message>
    <message id="hallStatus__diskShort">
        <source>Disk full: %1 more needed</source>
        <translation>Disk full: %1 more needed</translation>
    </message>
    <message id="sessionPage__thisComputerIsTheHall">
        <source>This computer is the hall:</source>
        <translation>This computer is the hall:</translation>
    </message>
    <message id="sessionPage__hallNone">
        <source>none</source>
        <translation>none</translation>
    </message>
    <message id="sessionPage__followProgramme">
        <source>Follow the programme</source>
        <translation>Follow the programme</translation>
    </message>
    <message id="sessionPage__hallFirstDay">
        <source>Today is not a day of the event: showing its first day, %1</source>
        <translation>Today is not a day of the event: showing its first day, %1</translation>
    </message>
</context>
</TS>
