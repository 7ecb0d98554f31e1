<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CMainFrame</name>
    <message>
        <source>规划切割顺序</source>
        <translation>Plan cut order</translation>
    </message>
    <message>
        <source>到达时规划每一页</source>
        <translation>Plan every page as it arrives</translation>
    </message>
    <message>
        <source>规划后 %1 → %2</source>
        <translation>Planned: %1 → %2</translation>
    </message>
    <message>
        <source>切割顺序已是最短</source>
        <translation>The cut order is already as short as planning makes it</translation>
    </message>
    <message>
        <source>此页有 %1 个孔在其外形之后切割：“规划切割顺序”可先切孔</source>
        <translation>This page cuts %1 hole(s) after the part around them: “Plan cut order” cuts them first</translation>
    </message>
</context>
<context>
    <name>quorlax::CJobFeedback</name>
    <message>
        <source>（规划可省 %1）</source>
        <translation> (planning would save %1)</translation>
    </message>
</context>
</TS>
