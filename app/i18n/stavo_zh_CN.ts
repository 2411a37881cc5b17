<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="label__ok">
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message id="label__cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="label__settings">
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message id="label__language">
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message id="label__unknown">
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message id="settingsPage__version">
        <source>Version: %1 %2</source>
        <translation>版本: %1 %2</translation>
    </message>
    <message id="settingsPage__languageName">
        <source>English</source>
        <translation>簡体中文</translation>
    </message>
    <message id="settingsLanguage__pleaseSelect">
        <source>Please select a language</source>
        <translation>請選擇語言</translation>
    </message>
    <message id="topMenu__sessionRoom">
        <source>Session Room</source>
        <translation>演講室</translation>
    </message>
    <message id="topMenu__uploadPresentation">
        <source>Upload Presentation</source>
        <translation>上傳文件</translation>
    </message>
    <message id="sessionPage__downloaded">
        <source>Downloaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="sessionPage__failed">
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="sessionPage__allFilesDownloaded">
        <source>All file(s) downloaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="sessionPage__downloadingCounter">
        <source>Downloading %1 file(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="sessionPage__nonDownloadingCounter">
        <source>%1 file(s) not downloaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="sessionPage__downloadingProgress">
        <source>Downloading %1% of %2MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="sessionPage__timerNotConnected">
        <source>The timer is not connected: the command was not sent</source>
        <translation>计时器未连接：命令未发送</translation>
    </message>
    <message id="sessionPage__timerRoomNotJoined">
        <source>The timer did not join the room %1: the command was not sent</source>
        <translation>计时器未加入房间 %1：命令未发送</translation>
    </message>
    <message id="sessionPage__timerNoRoom">
        <source>No venue is chosen for the timer: the command was not sent</source>
        <translation>尚未为计时器选择会场：命令未发送</translation>
    </message>
    <message id="sessionPage__offlineProgramme">
        <source>Offline: programme of %1</source>
        <translation>离线：%1 的日程</translation>
    </message>
    <message id="sessionPage__downloadAll">
        <source>Download all</source>
        <translation>全部下载</translation>
    </message>
    <message id="sessionPage__filesReady">
        <source>%1 of %2 files ready</source>
        <translation>%2 个文件中 %1 个已就绪</translation>
    </message>
    <message id="hallStatus__ready">
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message id="hallStatus__working">
        <source>Working</source>
        <translation>准备中</translation>
    </message>
    <message id="hallStatus__needsAttention">
        <source>Needs attention</source>
        <translation>需要处理</translation>
    </message>
    <message id="hallStatus__links">
        <source>Main link %1, timer link %2</source>
        <translation>主连接%1，计时器连接%2</translation>
    </message>
    <message id="hallStatus__connected">
        <source>connected</source>
        <translation>已连接</translation>
    </message>
    <message id="hallStatus__notConnected">
        <source>not connected</source>
        <translation>未连接</translation>
    </message>
    <message id="hallStatus__programmeLoaded">
        <source>Programme loaded at %1</source>
        <translation>日程已于 %1 载入</translation>
    </message>
    <message id="hallStatus__programmeNotLoaded">
        <source>Programme not loaded yet</source>
        <translation>日程尚未载入</translation>
    </message>
    <message id="hallStatus__firstMissing">
        <source>%1, first missing: %2</source>
        <translation>%1，首个缺少：%2</translation>
    </message>
    <message id="hallStatus__freeDisk">
        <source>Free disk %1</source>
        <translation>可用磁盘空间 %1</translation>
    </message>
    <message id="hallStatus__diskShort">
        <source>Disk full: %1 more needed</source>
        <translation>磁盘已满：还需 %1</translation>
    </message>
    <message id="sessionPage__thisComputerIsTheHall">
        <source>This computer is the hall:</source>
        <translation>本机所在会场：</translation>
    </message>
    <message id="sessionPage__hallNone">
        <source>none</source>
        <translation>无</translation>
    </message>
    <message id="sessionPage__followProgramme">
        <source>Follow the programme</source>
        <translation>跟随日程</translation>
    </message>
    <message id="sessionPage__hallFirstDay">
        <source>Today is not a day of the event: showing its first day, %1</source>
        <translation>今天不是会议日：显示第一天 %1</translation>
    </message>
</context>
</TS>
