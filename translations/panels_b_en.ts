<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>WidgetVirtualSensor</name>
    <message>
        <source>virtualsensor.widget.activation.title</source>
        <translation>Virtual sensors</translation>
    </message>
    <message>
        <source>virtualsensor.widget.heartratelable</source>
        <translation>Heart rate (bpm)</translation>
    </message>
    <message>
        <source>virtualsensor.widget.heartrateslider.left</source>
        <translation>0</translation>
    </message>
    <message>
        <source>virtualsensor.widget.heartrateslider.right</source>
        <translation>255</translation>
    </message>
    <message>
        <source>virtualsensor.widget.pace</source>
        <translation>Pace (steps)</translation>
    </message>
    <message>
        <source>virtualsensor.widget.paceslider.left</source>
        <translation>0</translation>
    </message>
    <message>
        <source>virtualsensor.widget.paceslider.right</source>
        <translation>100000</translation>
    </message>
    <message>
        <source>virtualsensor.widget.humuiditylable</source>
        <translation>Humidity (%)</translation>
    </message>
    <message>
        <source>virtualsensor.widget.humuidityslider.left</source>
        <translation>0</translation>
    </message>
    <message>
        <source>virtualsensor.widget.humuidityslider.right</source>
        <translation>100</translation>
    </message>
    <message>
        <source>virtualsensor.widget.magneticlable</source>
        <translation>Magnetic field (μT): x, y, z</translation>
    </message>
    <message>
        <source>virtualsensor.widget.proximitylable</source>
        <translation>Proximity (cm)</translation>
    </message>
    <message>
        <source>virtualsensor.widget.proximityslider.left</source>
        <translation>0</translation>
    </message>
    <message>
        <source>virtualsensor.widget.proximityslider.right</source>
        <translation>10</translation>
    </message>
    <message>
        <source>virtualsensor.widget.lightlable</source>
        <translation>Light (lux)</translation>
    </message>
    <message>
        <source>virtualsensor.widget.lightslider.left</source>
        <translation>0</translation>
    </message>
    <message>
        <source>virtualsensor.widget.lightslider.right</source>
        <translation>40000</translation>
    </message>
    <message>
        <source>virtualsensor.widget.temperaturelable</source>
        <translation>Temperature (°C)</translation>
    </message>
    <message>
        <source>virtualsensor.widget.temperatureslider.left</source>
        <translation>-273.1</translation>
    </message>
    <message>
        <source>virtualsensor.widget.temperatureslider.right</source>
        <translation>100</translation>
    </message>
    <message>
        <source>virtualsensor.widget.pressurelable</source>
        <translation>Pressure (hPa)</translation>
    </message>
    <message>
        <source>virtualsensor.widget.pressureslider.left</source>
        <translation>0</translation>
    </message>
    <message>
        <source>virtualsensor.widget.pressureslider.right</source>
        <translation>1100</translation>
    </message>
    <message>
        <source>virtualsensor.widget.acceleratorlable</source>
        <translation>Acceleration (m/s²): x, y, z</translation>
    </message>
    <message>
        <source>virtualsensor.widget.gyroscopelable</source>
        <translation>Gyroscope (rad/s): x, y, z</translation>
    </message>
    <message>
        <source>help.document.website</source>
        <translation>https://docs.orvaneos.example/emulator/</translation>
    </message>
</context>
<context>
    <name>WidgetPushButton</name>
    <message>
        <source>pushbutton.widget.activation.title</source>
        <translation>Crown</translation>
    </message>
</context>
<context>
    <name>WidgetRemoteControl</name>
    <message>
        <source>remote.widget.activation.title</source>
        <translation>Remote control</translation>
    </message>
</context>
<context>
    <name>WidgetGesture</name>
    <message>
        <source>gesture.widget.activation.title</source>
        <translation>Wrist gestures</translation>
    </message>
    <message>
        <source>Raise status</source>
        <translation>Raise</translation>
    </message>
    <message>
        <source>Drop status</source>
        <translation>Drop</translation>
    </message>
    <message>
        <source>raise detail</source>
        <translation>Raising the wrist towards the face wakes the screen.</translation>
    </message>
    <message>
        <source>wrist detail</source>
        <translation>Lowering the wrist turns the screen off.</translation>
    </message>
</context>
<context>
    <name>WidgetBugReport</name>
    <message>
        <source>bugreport.widget.includelogs</source>
        <translation>Include logs</translation>
    </message>
    <message>
        <source>bugreport.widget.includescreenshot</source>
        <translation>Include screenshot</translation>
    </message>
    <message>
        <source>bugreport.widget.save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>bugreport.widget.send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>bugreport.widget.reproductionsteps</source>
        <translation>Steps to reproduce</translation>
    </message>
    <message>
        <source>bugreport.widget.contextinformation</source>
        <translation>Context</translation>
    </message>
    <message>
        <source>bugreport.widget.contextinformation.%0.%1.%2.%3.%4</source>
        <translation>Host OS: %0 %1
Emulator version: %2
OrvaneOS version: %3
API level: %4</translation>
    </message>
    <message>
        <source>bug_report_save_info.%1</source>
        <translation>The bug report was saved to %1.</translation>
    </message>
    <message>
        <source>bug_report_save_failed</source>
        <translation>The bug report could not be saved. Make sure your home folder exists and can be written, then try again.</translation>
    </message>
    <message>
        <source>bugreport.widget.openfiletext</source>
        <translation>Show in folder</translation>
    </message>
    <message>
        <source>bugreport.widget.close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>bugreport.widget.website</source>
        <translation>https://feedback.orvaneos.example/emulator/</translation>
    </message>
</context>
</TS>
