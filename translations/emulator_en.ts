<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>FormatUtils</name>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
    <message>
        <source>file-size.bytes</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>file-size.KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>file-size.MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>file-size.GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>file-size.TB</source>
        <translation>TB</translation>
    </message>
</context>
</TS>
