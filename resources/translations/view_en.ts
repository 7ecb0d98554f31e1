<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CQuorlaxView</name>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="59"/>
        <source>优化方向	(&amp;O)</source>
        <translation>Optimise directions	(&amp;O)</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="60"/>
        <source>反向	(&amp;F)</source>
        <translation>Reverse	(&amp;F)</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="61"/>
        <source>转换成绘图</source>
        <translation>Convert to pen</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="62"/>
        <source>转换成全刀	(Ctrl+F)</source>
        <translation>Convert to full cut	(Ctrl+F)</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="63"/>
        <source>转换成半刀	(Ctrl+H)</source>
        <translation>Convert to half cut	(Ctrl+H)</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="64"/>
        <source>删除	(DEL)</source>
        <translation>Delete	(DEL)</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="65"/>
        <source>删除所有喷墨数据</source>
        <translation>Delete all pen data</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="66"/>
        <source>删除所有切割数据</source>
        <translation>Delete all cut data</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="67"/>
        <source>所有数据转换成绘图</source>
        <translation>Convert all data to pen</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="68"/>
        <source>使用平滑算法平滑曲线</source>
        <translation>Smooth curves</translation>
    </message>
    <message>
        <location filename="../../src/ui/views/quorlax_view.cpp" line="70"/>
        <source>视图右键菜单</source>
        <translation>View context menu</translation>
    </message>
</context>
</TS>
