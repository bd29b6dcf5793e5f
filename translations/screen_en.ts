<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>EmulatorWindowEvent</name>
    <message>
        <source>emulator.window.dragmove</source>
        <translation>Drop to install the app, or to copy the files to the device's Download folder</translation>
    </message>
</context>
</TS>
