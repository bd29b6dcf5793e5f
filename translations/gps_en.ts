<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>WidgetGps</name>
    <message>
        <source>gps.widget.activation.title</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>single.position</source>
        <translation>Single position</translation>
    </message>
    <message>
        <source>simulate.route</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Altitude</source>
        <translation>Altitude</translation>
    </message>
    <message>
        <source>Bearing</source>
        <translation>Bearing</translation>
    </message>
    <message>
        <source>track.path.label</source>
        <translation>GPX file</translation>
    </message>
    <message>
        <source>load.gpx.kml</source>
        <translation>Load GPX</translation>
    </message>
    <message>
        <source>label.before.parsing</source>
        <translation>Load a GPX track file to play it back.</translation>
    </message>
    <message>
        <source>track.start.label</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>track.replay.speed</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>gpx.dialog.title</source>
        <translation>Open GPX track</translation>
    </message>
    <message>
        <source>gpx.filter</source>
        <translation>GPX track files</translation>
    </message>
    <message>
        <source>tooltip.gps.bearing</source>
        <translation>Bearing: </translation>
    </message>
    <message>
        <source>no.error</source>
        <translation>No error.</translation>
    </message>
    <message>
        <source>error.no.parser</source>
        <translation>This file type is not supported. Choose a .gpx file.</translation>
    </message>
    <message>
        <source>error.file.not.found</source>
        <translation>The file cannot be opened: it does not exist.</translation>
    </message>
    <message>
        <source>error.file.is.folder</source>
        <translation>The file cannot be opened: it is a folder.</translation>
    </message>
    <message>
        <source>error.file.not.regular</source>
        <translation>The file cannot be opened: it is not a regular file.</translation>
    </message>
    <message>
        <source>error.file.cannot.open.%1</source>
        <translation>The file cannot be opened: %1</translation>
    </message>
    <message>
        <source>not.a.gpx.file.error</source>
        <translation>The file is not a GPX file.</translation>
    </message>
    <message>
        <source>unsupported.gpx.version.error</source>
        <translation>This GPX version is not supported. Use GPX 1.0 or 1.1.</translation>
    </message>
    <message>
        <source>no.track.found.error</source>
        <translation>The file holds no track.</translation>
    </message>
    <message>
        <source>parsing.error.%1</source>
        <translation>The file could not be read: %1</translation>
    </message>
    <message>
        <source>invalid.waypoint.error</source>
        <translation>The track holds an invalid point: each point needs a latitude, a longitude, an elevation and a time.</translation>
    </message>
</context>
</TS>
