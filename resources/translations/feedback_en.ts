<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CJobFeedback</name>
    <message>
        <location filename="../../src/ui/frame/job_feedback.cpp" line="41"/>
        <source>预计加工时间 %1</source>
        <translation>Estimated working time %1</translation>
    </message>
    <message>
        <location filename="../../src/ui/frame/job_feedback.cpp" line="52"/>
        <source>显示机头位置</source>
        <translation>Show the head position</translation>
    </message>
    <message>
        <location filename="../../src/ui/frame/job_feedback.cpp" line="66"/>
        <source>显示窗口</source>
        <translation>Show window</translation>
    </message>
    <message>
        <location filename="../../src/ui/frame/job_feedback.cpp" line="122"/>
        <source>预计时间 %1</source>
        <translation>Estimated time %1</translation>
    </message>
    <message>
        <location filename="../../src/ui/frame/job_feedback.cpp" line="152"/>
        <location filename="../../src/ui/frame/job_feedback.cpp" line="202"/>
        <source>剩余 %1</source>
        <translation>Remaining %1</translation>
    </message>
</context>
</TS>
