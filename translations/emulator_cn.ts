<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>FormatUtils</name>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n 小时</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n 分钟</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n 秒</numerusform>
        </translation>
    </message>
    <message>
        <source>file-size.bytes</source>
        <translation>字节</translation>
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
