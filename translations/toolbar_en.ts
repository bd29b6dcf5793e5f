<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DeviceAction</name>
    <message>
        <source>tooltip.incompatible-device</source>
        <translation>Not available on this device yet</translation>
    </message>
    <message>
        <source>help.document.website</source>
        <translation>https://docs.orvaneos.example/emulator/</translation>
    </message>
</context>
<context>
    <name>ToolBarController</name>
    <message>
        <source>toolbar.power</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>toolbar.volume-up</source>
        <translation>Volume up</translation>
    </message>
    <message>
        <source>toolbar.volume-down</source>
        <translation>Volume down</translation>
    </message>
    <message>
        <source>toolbar.rotate-left</source>
        <translation>Rotate left</translation>
    </message>
    <message>
        <source>toolbar.rotate-right</source>
        <translation>Rotate right</translation>
    </message>
    <message>
        <source>toolbar.screenshot</source>
        <translation>Take screenshot</translation>
    </message>
    <message>
        <source>toolbar.zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>toolbar.battery</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>toolbar.gps</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>toolbar.network</source>
        <translation>Cellular network</translation>
    </message>
    <message>
        <source>toolbar.virtualsensor</source>
        <translation>Virtual sensors</translation>
    </message>
    <message>
        <source>toolbar.bug-report</source>
        <translation>Bug report</translation>
    </message>
    <message>
        <source>toolbar.setting</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>toolbar.about</source>
        <translation>About</translation>
    </message>
    <message>
        <source>toolbar.help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>toolbar.remotecontrol</source>
        <translation>Remote control</translation>
    </message>
    <message>
        <source>toolbar.pushbutton</source>
        <translation>Power button</translation>
    </message>
    <message>
        <source>toolbar.back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>toolbar.home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>toolbar.overview</source>
        <translation>Overview</translation>
    </message>
</context>
<context>
    <name>WindowManagementWidget</name>
    <message>
        <source>tooltip.minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>tooltip.exit</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
