<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>WidgetGps</name>
    <message>
        <source>gps.widget.activation.title</source>
        <translation>GPS 定位</translation>
    </message>
    <message>
        <source>single.position</source>
        <translation>单点定位</translation>
    </message>
    <message>
        <source>simulate.route</source>
        <translation>模拟路线</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>纬度</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>经度</translation>
    </message>
    <message>
        <source>Altitude</source>
        <translation>海拔</translation>
    </message>
    <message>
        <source>Bearing</source>
        <translation>方位角</translation>
    </message>
    <message>
        <source>track.path.label</source>
        <translation>GPX 文件</translation>
    </message>
    <message>
        <source>load.gpx.kml</source>
        <translation>加载 GPX</translation>
    </message>
    <message>
        <source>label.before.parsing</source>
        <translation>请加载 GPX 轨迹文件以回放路线。</translation>
    </message>
    <message>
        <source>track.start.label</source>
        <translation>起点：</translation>
    </message>
    <message>
        <source>track.replay.speed</source>
        <translation>回放速度</translation>
    </message>
    <message>
        <source>gpx.dialog.title</source>
        <translation>打开 GPX 轨迹</translation>
    </message>
    <message>
        <source>gpx.filter</source>
        <translation>GPX 轨迹文件</translation>
    </message>
    <message>
        <source>tooltip.gps.bearing</source>
        <translation>方位角：</translation>
    </message>
    <message>
        <source>no.error</source>
        <translation>没有错误。</translation>
    </message>
    <message>
        <source>error.no.parser</source>
        <translation>不支持此文件类型，请选择 .gpx 文件。</translation>
    </message>
    <message>
        <source>error.file.not.found</source>
        <translation>无法打开文件：文件不存在。</translation>
    </message>
    <message>
        <source>error.file.is.folder</source>
        <translation>无法打开文件：这是一个文件夹。</translation>
    </message>
    <message>
        <source>error.file.not.regular</source>
        <translation>无法打开文件：这不是普通文件。</translation>
    </message>
    <message>
        <source>error.file.cannot.open.%1</source>
        <translation>无法打开文件：%1</translation>
    </message>
    <message>
        <source>not.a.gpx.file.error</source>
        <translation>该文件不是 GPX 文件。</translation>
    </message>
    <message>
        <source>unsupported.gpx.version.error</source>
        <translation>不支持此 GPX 版本，请使用 GPX 1.0 或 1.1。</translation>
    </message>
    <message>
        <source>no.track.found.error</source>
        <translation>文件中没有轨迹。</translation>
    </message>
    <message>
        <source>parsing.error.%1</source>
        <translation>无法读取文件：%1</translation>
    </message>
    <message>
        <source>invalid.waypoint.error</source>
        <translation>轨迹中有无效的点：每个点都需要纬度、经度、海拔和时间。</translation>
    </message>
</context>
</TS>
