<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>WidgetBattery</name>
    <message>
        <source>battery.widget.activation.title</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>Charging level</source>
        <translation>Charge level</translation>
    </message>
    <message>
        <source>Connection status</source>
        <translation>Charger connection</translation>
    </message>
    <message>
        <source>charging</source>
        <translation>Charging</translation>
    </message>
    <message>
        <source>discharging</source>
        <translation>Not charging</translation>
    </message>
    <message>
        <source>Level: </source>
        <translation>Level: </translation>
    </message>
</context>
<context>
    <name>WidgetNetwork</name>
    <message>
        <source>network.widget.activation.title</source>
        <translation>Cellular network</translation>
    </message>
    <message>
        <source>widget.network.type</source>
        <translation>Network type</translation>
    </message>
    <message>
        <source>widget.network.status</source>
        <translation>Signal strength</translation>
    </message>
    <message>
        <source>widget.network.type.gsm</source>
        <translation>GSM</translation>
    </message>
    <message>
        <source>widget.network.type.hscsd</source>
        <translation>HSCSD</translation>
    </message>
    <message>
        <source>widget.network.type.gprs</source>
        <translation>GPRS</translation>
    </message>
    <message>
        <source>widget.network.type.edge</source>
        <translation>EDGE</translation>
    </message>
    <message>
        <source>widget.network.type.umts</source>
        <translation>UMTS</translation>
    </message>
    <message>
        <source>widget.network.type.hsdpa</source>
        <translation>HSDPA</translation>
    </message>
    <message>
        <source>widget.network.type.lte</source>
        <translation>LTE</translation>
    </message>
    <message>
        <source>widget.network.type.full</source>
        <translation>Full</translation>
    </message>
    <message>
        <source>widget.network.status.none</source>
        <translation>None</translation>
    </message>
    <message>
        <source>widget.network.status.poor</source>
        <translation>Poor</translation>
    </message>
    <message>
        <source>widget.network.status.moderate</source>
        <translation>Moderate</translation>
    </message>
    <message>
        <source>widget.network.status.good</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>widget.network.status.great</source>
        <translation>Great</translation>
    </message>
</context>
<context>
    <name>WidgetSettings</name>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>settings.general.emulator window theme</source>
        <translation>Emulator window theme</translation>
    </message>
    <message>
        <source>settings.general.screenshot save location</source>
        <translation>Screenshot save location</translation>
    </message>
    <message>
        <source>settings.general.select language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>widget.settings.skin.light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>widget.settings.skin.dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>widget.settings.language.english</source>
        <translation>English</translation>
    </message>
    <message>
        <source>widget.settings.language.chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Save Location</source>
        <translation>Save location</translation>
    </message>
</context>
<context>
    <name>WidgetAbout</name>
    <message>
        <source>tab.information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>tab.licenses</source>
        <translation>Open-source licences</translation>
    </message>
</context>
</TS>
