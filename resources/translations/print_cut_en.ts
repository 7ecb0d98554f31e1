<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CMainFrame</name>
    <message>
        <source>打印裁切(&amp;P)</source>
        <translation>Print and cut(&amp;P)</translation>
    </message>
    <message>
        <source>轮廓切割线...</source>
        <translation>Contour cut lines...</translation>
    </message>
    <message>
        <source>排废框和排废线...</source>
        <translation>Weeding frame and lines...</translation>
    </message>
    <message>
        <source>连接点...</source>
        <translation>Bridges...</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgPrintCut</name>
    <message>
        <source>轮廓切割线</source>
        <translation>Contour cut lines</translation>
    </message>
    <message>
        <source>偏移(毫米)</source>
        <translation>Offset (mm)</translation>
    </message>
    <message>
        <source>圆角</source>
        <translation>Round</translation>
    </message>
    <message>
        <source>尖角</source>
        <translation>Mitred</translation>
    </message>
    <message>
        <source>拐角</source>
        <translation>Corners</translation>
    </message>
    <message>
        <source>半刀(半切)</source>
        <translation>Half cut (kiss cut)</translation>
    </message>
    <message>
        <source>全刀(切穿)</source>
        <translation>Full cut (through cut)</translation>
    </message>
    <message>
        <source>刀具</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>排废框</source>
        <translation>Weeding</translation>
    </message>
    <message>
        <source>边距(毫米)</source>
        <translation>Margin (mm)</translation>
    </message>
    <message>
        <source>加排废线</source>
        <translation>Add weeding lines</translation>
    </message>
    <message>
        <source>连接点</source>
        <translation>Bridges</translation>
    </message>
    <message>
        <source>连接点长度(毫米)</source>
        <translation>Bridge length (mm)</translation>
    </message>
    <message>
        <source>间距(毫米)</source>
        <translation>Spacing (mm)</translation>
    </message>
    <message>
        <source>按间距</source>
        <translation>By spacing</translation>
    </message>
    <message>
        <source>每条曲线的个数</source>
        <translation>Per curve</translation>
    </message>
</context>
</TS>
