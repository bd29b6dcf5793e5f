<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>EmulatorWindowEvent</name>
    <message>
        <source>emulator.window.dragmove</source>
        <translation>松开鼠标即可安装应用，或将文件复制到设备的 Download 文件夹</translation>
    </message>
</context>
</TS>
