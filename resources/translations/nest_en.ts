<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CMainFrame</name>
    <message>
        <source>排版...</source>
        <translation>Nest...</translation>
    </message>
    <message>
        <source>正在排版...</source>
        <translation>Nesting...</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>排版</source>
        <translation>Nest</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgNest</name>
    <message>
        <source>排版</source>
        <translation>Nest</translation>
    </message>
    <message>
        <source>材料为机器幅面</source>
        <translation>Sheet of the machine&apos;s size</translation>
    </message>
    <message>
        <source>宽度(毫米)</source>
        <translation>Width (mm)</translation>
    </message>
    <message>
        <source>长度(毫米)</source>
        <translation>Length (mm)</translation>
    </message>
    <message>
        <source>卷材(不限长)</source>
        <translation>Roll (no limit)</translation>
    </message>
    <message>
        <source>间距(毫米)</source>
        <translation>Gap (mm)</translation>
    </message>
    <message>
        <source>0/180度</source>
        <translation>0/180 degrees</translation>
    </message>
    <message>
        <source>每90度</source>
        <translation>Every 90 degrees</translation>
    </message>
    <message>
        <source>每15度</source>
        <translation>Every 15 degrees</translation>
    </message>
    <message>
        <source>不旋转</source>
        <translation>No turns</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Turns</translation>
    </message>
    <message>
        <source>计算时间(秒)</source>
        <translation>Time to search (s)</translation>
    </message>
</context>
</TS>
